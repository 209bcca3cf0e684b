#pragma once
// The terminal's input bytes turned into PC keys and mouse events. No I/O of its own:
// the backend feeds what it read with the time it read it, and asks for events.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_table.h"
#include "console/terminal.h"

namespace console::tty {

namespace detail {
struct Parsed;  // one thing found at the start of the bytes held
}

// A key string of the terminal's entry, mapped to a key of the key table.
struct EntryKey {
  std::string bytes;
  std::string_view key;  // name in the key table
  keytable::Modifiers mods;
};

// Every key capability of the entry the program knows (function keys, cursor and
// editing keys with their Shift/Ctrl/Alt variants, the keypad), as lookup gives them;
// lookup answers a capability name with its string, or none where the entry lacks it.
std::vector<EntryKey> keys_from_entry(
    const std::function<std::optional<std::string>(std::string_view capname)>& lookup);

class InputDecoder {
 public:
  using Clock = std::chrono::steady_clock;

  // How long the start of a sequence waits for the rest before it counts as typed
  // (a lone ESC is then the Esc key).
  static constexpr std::chrono::milliseconds kSequenceWait{25};
  // How long a pasted text may go quiet before it counts as ended, in case its end
  // marker never comes.
  static constexpr std::chrono::milliseconds kPasteWait{1000};
  // Keys of one pasted text beyond this many are dropped.
  static constexpr int kMaxPastedKeys = 4096;

  // entry_keys: the terminal entry's own key strings; erase_byte: the tty's erase
  // character (what the Backspace key sends). ^H and the erase byte are Backspace;
  // where the erase byte is ^H, DEL is what Backspace sends with Ctrl held.
  // lf_is_enter: the keypad's Enter sends LF, so LF is Enter, not Ctrl-Enter.
  InputDecoder(std::vector<EntryKey> entry_keys, int erase_byte, bool lf_is_enter = false);

  // Takes bytes the terminal sent, read at now.
  void feed(std::string_view bytes, Clock::time_point now);

  // The next finished event, in the order the bytes came; a sequence still open is
  // settled once now is past its deadline.
  std::optional<InputEvent> next(Clock::time_point now);

  // When the bytes held back settle by themselves (how long a wait for input may
  // last); none while nothing is held back.
  std::optional<Clock::time_point> deadline() const;

  // The state the terminal last reported for a DEC private mode (its answer to
  // CSI ? mode $ p: 0 unknown, 1 set, 2 reset, 3 always set, 4 always reset).
  std::optional<int> mode_state(int mode) const;

  // How many times the terminal answered a device status question (CSI 5 n) with
  // "ready" (CSI 0 n): it answers once it has taken everything written before.
  std::size_t ready_answers() const { return ready_answers_; }

  // Bytes held back, waiting for the rest of a sequence (never more than a sequence).
  std::size_t held_bytes() const { return held_.size(); }

 private:
  using Parsed = detail::Parsed;
  void settle(bool timed_out);
  Parsed parse(std::size_t at, bool timed_out, bool after_esc) const;
  Parsed parse_escape(std::size_t at, bool timed_out, bool after_esc) const;
  Parsed parse_csi(std::size_t at, bool timed_out) const;
  Parsed parse_ss3(std::size_t at, bool timed_out) const;
  Parsed parse_x10_mouse(std::size_t at, bool timed_out) const;
  Parsed parse_string(std::size_t at, bool timed_out) const;
  Parsed parse_char(std::size_t at, bool timed_out, bool alt) const;
  Parsed parse_entry_key(std::size_t at, bool timed_out) const;
  void take(const Parsed& parsed);
  void push_key(keytable::PcPair pair);
  void skip_bytes(std::string_view& bytes);

  // What is being skipped: the kind of sequence decides which bytes still belong to it.
  enum class Skipping { None, Csi, PrivateCsi, Ss3, String };

  std::vector<EntryKey> entry_keys_;
  bool erase_is_ctrl_h_ = false;
  bool lf_is_enter_ = false;
  std::string held_;
  Skipping skipping_ = Skipping::None;
  bool string_esc_ = false;  // skipping a string and its last byte was ESC
  bool in_paste_ = false;
  int pasted_keys_ = 0;
  Clock::time_point last_byte_{};
  std::deque<InputEvent> events_;
  std::map<int, int> modes_;
  std::size_t ready_answers_ = 0;
};

}  // namespace console::tty
