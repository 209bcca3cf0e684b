// Presenting the screen array to the attached terminal, a frame at a time.

#include "console/terminal.h"

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "console/input.h"
#include "console/present_timer.h"

namespace console {
namespace {

using Clock = std::chrono::steady_clock;

Terminal* g_terminal = nullptr;
std::unique_ptr<PresentTimer> g_timer;
bool g_dirty = true;
// The first change since the last present: the frame that shows it is due a frame later.
std::optional<Clock::time_point> g_first_change;

constexpr auto kFrame = std::chrono::milliseconds(20);

}  // namespace

void Terminal::tone(int /*frequency*/, std::chrono::duration<double> length) {
  bell();
  if (!paces_effects() || length.count() <= 0) return;
  // Until the end is reached: a sleep may end a little early where the system sleeps
  // in whole milliseconds.
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(length);
  for (auto now = Clock::now(); now < end; now = Clock::now())
    std::this_thread::sleep_for(end - now);
}

std::string crlf_lines(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void attach_terminal(Terminal* terminal) {
  g_timer.reset();
  input::forget_waiting();
  g_terminal = terminal;
  g_dirty = true;
  g_first_change = Clock::now();
  if (terminal != nullptr && terminal->presents_from_timer())
    g_timer = std::make_unique<PresentTimer>(*terminal);
}

Terminal* attached_terminal() { return g_terminal; }

void mark_dirty(int first, int last) {
  g_dirty = true;
  if (g_terminal == nullptr) return;
  const Clock::time_point now = Clock::now();
  if (!g_first_change) g_first_change = now;
  if (now - *g_first_change >= kFrame) {
    present();
  } else if (g_timer) {
    g_timer->note(screen(), first, last, cursor(), blink_mode(), *g_first_change + kFrame);
  }
}

void present() {
  if (g_terminal == nullptr || !g_dirty) return;
  g_dirty = false;
  g_first_change.reset();
  if (g_timer) {
    g_timer->present_now(screen(), cursor(), blink_mode());
  } else {
    g_terminal->present(screen(), cursor(), blink_mode());
  }
}

bool effects_paced() { return g_terminal != nullptr && g_terminal->paces_effects(); }

void present_if_due() {
  if (g_dirty && g_first_change && Clock::now() - *g_first_change >= kFrame) present();
}

void release_terminal(std::string_view parting) {
  present();
  if (g_terminal != nullptr) g_terminal->release(parting);
}

void retake_terminal() {
  if (g_terminal == nullptr) return;
  g_terminal->retake();
  g_dirty = true;
  present();
}

}  // namespace console
