// The job driver terminal of the reliability tests.
#include "job_driver.h"

#include <algorithm>

#include "console/pc_keys.h"
#include "console/screen.h"
#include "support/scripted_terminal.h"

namespace reliability {
namespace {

// Drives a run by looking at the screen each time the program waits for input. A blocking
// next_event call scans for reported failures, dismisses a message box if one is up, and only then
// takes a key from the list of the current phase. Phases move forward only, from Start through Job
// to Closing, and Closing is entered when the idle main menu is seen during Job. Once Job or
// Closing has no key left, the terminal reports Closed, so a run cannot wait here for ever.
constexpr std::string_view kPrompt = "[ Press any KEY to continue ]";
constexpr std::string_view kStatusLine = "Leagues:";
// Lines a job writes when it reports a failure and goes on.
constexpr std::string_view kReportedLines[] = {"Continuing anyway!"};

std::string row_text(int row) { return console::screen_text(row, 1, console::kCols); }

bool message_box_waiting() {
  for (int row = 24; row <= 25; ++row) {
    if (row_text(row).find(kPrompt) != std::string::npos) return true;
  }
  return false;
}

// The main menu as it waits for a choice: the status line, nothing pulled down, no job.
bool main_menu_idle() {
  // Index 1 is screen column 2, so whatever stands in column 1 does not matter.
  if (row_text(24).substr(1, kStatusLine.size()) != kStatusLine) return false;
  for (int row = 4; row <= 22; ++row) {
    if (row_text(row) != std::string(console::kCols, ' ')) return false;
  }
  return true;
}

std::string trimmed(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  text.erase(text.find_last_not_of(' ') + 1);
  return text.substr(first);
}

// The message of the box on row 23: the text between its double side lines.
std::string message_text() {
  const std::string text = row_text(23);
  constexpr char kSide = static_cast<char>(0xBA);
  const auto left = text.find(kSide);
  const auto right = text.rfind(kSide);
  // With no side line, or just one (left equals right), the whole row is taken, so a box drawn
  // differently still leaves a text.
  if (left == std::string::npos || right <= left) return trimmed(text);
  return trimmed(text.substr(left + 1, right - left - 1));
}

}  // namespace

Keys text_keys(std::string_view text) {
  Keys keys;
  // Without the cast, a character above 127 would become a negative key code where char is signed.
  for (char ch : text) keys.push_back({static_cast<unsigned char>(ch), 0});
  return keys;
}

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

JobDriver::JobDriver(Keys start, Keys job, Keys closing)
    : start_(std::move(start)), job_(std::move(job)), closing_(std::move(closing)) {}

void JobDriver::present(const console::ScreenCells& /*cells*/,
                        const console::CursorState& /*cursor*/, int /*blink_mode*/) {
  watch();
}

void JobDriver::watch() {
  for (int row = 1; row <= console::kRows; ++row) {
    const std::string text = row_text(row);
    for (std::string_view line : kReportedLines) {
      // Scans repeat while a line stays on screen, so its trimmed text is stored once, even if it
      // moves to another row.
      if (text.find(line) != std::string::npos &&
          std::find(seen_lines_.begin(), seen_lines_.end(), trimmed(text)) == seen_lines_.end()) {
        seen_lines_.push_back(trimmed(text));
      }
    }
  }
}

bool JobDriver::saw(std::string_view text) const {
  return std::any_of(seen_lines_.begin(), seen_lines_.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::string JobDriver::screen_dump() {
  std::string dump;
  for (int row = 1; row <= console::kRows; ++row) dump += row_text(row) + "\n";
  return dump;
}

std::optional<console::InputEvent> JobDriver::next_key(Keys& keys, std::size_t& at) {
  if (at >= keys.size()) return std::nullopt;
  const Key key = keys[at++];
  console::InputEvent event{console::InputEvent::Kind::Key};
  event.ascii = key.ascii;
  event.scan = key.scan;
  return event;
}

std::optional<console::InputEvent> JobDriver::next_event(int timeout_ms) {
  // Nobody types while a job polls between records.
  if (timeout_ms >= 0) return std::nullopt;
  watch();
  // This comes before the phases so that a box that pops up anywhere uses up none of the scripted
  // keys.
  if (message_box_waiting()) {
    messages_.push_back(message_text());
    console::InputEvent enter{console::InputEvent::Kind::Key};
    enter.ascii = console::keys::kEnter;
    return enter;
  }
  // When the start keys are spent, the same call falls through to the Job check instead of
  // returning without an event.
  if (phase_ == Phase::Start) {
    if (auto key = next_key(start_, at_start_)) return key;
    phase_ = Phase::Job;
  }
  if (phase_ == Phase::Job) {
    // The menu is tested before a job key is taken, so keys left over from a job that ended early
    // are never typed into the menu.
    if (main_menu_idle()) {
      back_in_menu_ = true;
      phase_ = Phase::Closing;
    } else if (auto key = next_key(job_, at_job_)) {
      return key;
    } else {
      ran_out_ = true;
      return console::InputEvent{console::InputEvent::Kind::Closed};
    }
  }
  if (auto key = next_key(closing_, at_closing_)) return key;
  return console::InputEvent{console::InputEvent::Kind::Closed};
}

}  // namespace reliability
