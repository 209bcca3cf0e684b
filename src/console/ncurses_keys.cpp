// Decoding the terminal library's key codes into PC keys.

#include "console/ncurses_keys.h"

#include <curses.h>

#include <cstring>
#include <string>

namespace console::ncurses_keys {
namespace {

// Codes of our own start above every code the library gives an entry's keys (its
// own, then one per extended capability of the entry).
constexpr int kFirstOwnCode = 4096;

bool valid(const char* cap) { return cap != nullptr && cap != reinterpret_cast<const char*>(-1); }

bool capability_is(const char* name, const char* value) {
  const char* s = tigetstr(name);
  return valid(s) && std::strcmp(s, value) == 0;
}

}  // namespace

KeyDecoder::KeyDecoder() {
  // The library's own key codes, by their names.
  for (int code = KEY_MIN; code <= KEY_MAX; ++code) {
    const char* name = keyname(code);
    if (name == nullptr) continue;
    if (auto key = keytable::key_for_keyname(name)) codes_[code] = *key;
  }
  // The entry's extended keys are numbered by the entry: found by their sequences
  // rather than by asking every possible code its name, which costs the library a
  // walk over all its keys per code.
  for (const std::string& name : keytable::extended_keynames()) {
    const char* bytes = tigetstr(name.c_str());
    if (!valid(bytes)) continue;
    const int code = key_defined(bytes);
    auto key = keytable::key_for_keyname(name);
    if (code > 0 && key) codes_.emplace(code, *key);
  }
  // Sequences the entry lacks get codes of our own.
  next_code_ = kFirstOwnCode;
  for (const keytable::KnownSequence& seq : keytable::known_sequences()) {
    std::string bytes(seq.bytes);
    if (key_defined(bytes.c_str()) != 0) continue;  // known already, or part of a longer key
    if (define_key(bytes.c_str(), next_code_) != OK) continue;
    codes_[next_code_] = keytable::HeldKey{keytable::find(seq.key), seq.mods};
    ++next_code_;
  }
  // A terminal set up to send ^H for Backspace says so in the tty's erase character
  // (stty erase ^H), whatever its entry claims: then ^H is Backspace, not Ctrl-Backspace.
  backspace_sends_del_ = capability_is("kbs", "\177") && erasechar() != '\b';
}

std::optional<keytable::HeldKey> KeyDecoder::key_for_code(int code) const {
  auto it = codes_.find(code);
  if (it == codes_.end()) return std::nullopt;
  return it->second;
}

std::optional<int> KeyDecoder::define_answer(const std::string& bytes) {
  if (key_defined(bytes.c_str()) != 0 || define_key(bytes.c_str(), next_code_) != OK) {
    return std::nullopt;
  }
  return next_code_++;
}

std::optional<keytable::PcPair> KeyDecoder::pair_for_char(char32_t ch, bool alt) const {
  // Where Backspace sends DEL, a plain ^H is what Ctrl-Backspace sends.
  if (ch == 8 && backspace_sends_del_) {
    ch = 127;
  }
  return keytable::pair_for_char(ch, alt);
}

}  // namespace console::ncurses_keys
