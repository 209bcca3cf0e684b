#pragma once
// Key input as the terminal library decodes it, turned into PC keys: the library's
// codes by their names, the sequences its terminal entry lacks defined on top.

#include <map>
#include <optional>
#include <string>

#include "console/key_table.h"

namespace console::ncurses_keys {

class KeyDecoder {
 public:
  // Reads the key names the terminal entry defines and defines the sequences it
  // lacks; needs the library's screen set up.
  KeyDecoder();

  // The key behind a function-key code (KEY_CODE_YES from the library), if a PC key.
  std::optional<keytable::HeldKey> key_for_code(int code) const;

  // The pair for a typed character; alt when it came right after ESC.
  std::optional<keytable::PcPair> pair_for_char(char32_t ch, bool alt) const;

  // Gives an answer the terminal sends as input (not a key) a code of its own.
  std::optional<int> define_answer(const std::string& bytes);

 private:
  std::map<int, keytable::HeldKey> codes_;
  bool backspace_sends_del_ = false;
  int next_code_ = 0;
};

}  // namespace console::ncurses_keys
