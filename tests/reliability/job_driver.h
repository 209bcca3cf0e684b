#pragma once
// A test terminal that answers the program the way a user would whatever path a run
// takes: it dismisses every message box (keeping its text), types the keys that start
// a job from the main menu, then the job's own keys, and once the idle main menu is
// back it types the closing keys and then goes away. So a run that a fault sends down
// an error path still ends, and the test learns how it ended.

#include <string>
#include <vector>

#include "console/terminal.h"

namespace reliability {

// A key as the scripted terminal would queue it.
struct Key {
  int ascii = 0;
  int scan = 0;
};
using Keys = std::vector<Key>;

// Text keys, one per character.
Keys text_keys(std::string_view text);
Keys operator+(Keys a, const Keys& b);

class JobDriver final : public console::Terminal {
 public:
  // start: keys typed at the first main menu; job: keys for the job's prompts;
  // closing: keys typed at the main menu once the job is over (none: the terminal
  // closes there).
  JobDriver(Keys start, Keys job, Keys closing = {});

  void present(const console::ScreenCells& cells, const console::CursorState& cursor,
               int blink_mode) override;
  std::optional<console::InputEvent> next_event(int timeout_ms) override;
  void bell() override {}
  bool has_mouse() const override { return false; }
  bool paces_effects() const override { return false; }

  // The main menu came back after the job's keys had started it.
  bool back_in_menu() const { return back_in_menu_; }
  // The job asked for more input than its keys: it stopped somewhere unexpected.
  bool ran_out() const { return ran_out_; }
  // Texts of the message boxes shown, in order.
  const std::vector<std::string>& messages() const { return messages_; }
  // The text of a failure the job reported on its own screen, where it goes on.
  bool saw(std::string_view text) const;
  // Looks at the screen for reported failures (called also between file calls).
  void watch();
  // The screen as text, for failure messages.
  static std::string screen_dump();

 private:
  enum class Phase { Start, Job, Closing };
  std::optional<console::InputEvent> next_key(Keys& keys, std::size_t& at);

  Keys start_;
  Keys job_;
  Keys closing_;
  std::size_t at_start_ = 0;
  std::size_t at_job_ = 0;
  std::size_t at_closing_ = 0;
  Phase phase_ = Phase::Start;
  bool back_in_menu_ = false;
  bool ran_out_ = false;
  std::vector<std::string> messages_;
  std::vector<std::string> seen_lines_;
};

}  // namespace reliability
