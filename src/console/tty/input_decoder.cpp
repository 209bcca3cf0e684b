// Decoding the terminal's input bytes: keys in the forms xterm, tmux, screen, the Linux
// console, rxvt and VT220-like terminals send, mouse reports, pasted text.

#include "console/tty/input_decoder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "console/screen.h"
#include "console/tty/key_sequences.h"

namespace console::tty {
namespace {

constexpr char kEsc = '\x1b';
// Longer sequences than this are no keys or reports: they are dropped whole, and only
// this many of their bytes are ever held.
constexpr std::size_t kMaxSequence = 48;
// More parameters than this make a sequence unknown (a mouse report needs three).
constexpr int kMaxParameters = 8;
// Parameter values stop growing here, so that no digit string can overflow.
constexpr int kMaxValue = 99999;
// Distinct mode reports remembered.
constexpr std::size_t kMaxModes = 16;

using keytable::Modifiers;

Modifiers merged(Modifiers a, Modifiers b) {
  return Modifiers{a.shift || b.shift, a.alt || b.alt, a.ctrl || b.ctrl};
}

bool is_final(unsigned char b) { return b >= 0x40 && b <= 0x7e; }
bool is_parameter(unsigned char b) { return b >= 0x30 && b <= 0x3f; }
bool is_intermediate(unsigned char b) { return b >= 0x20 && b <= 0x2f; }

// The parameters of a CSI or SS3 sequence; an empty parameter is -1.
struct Parameters {
  std::array<int, kMaxParameters> values{};
  int count = 0;
  bool too_many = false;
  int operator[](int i) const { return i < count ? values[i] : -1; }
};

// Reads parameter bytes into p (digits and ';'; after ':' a sub-parameter that is
// skipped). Returns false for a byte that is not one.
class ParameterReader {
 public:
  explicit ParameterReader(Parameters& p) : p_(p) { p_.values.fill(-1); }
  bool read(unsigned char b) {
    if (b >= '0' && b <= '9') {
      any_ = true;
      if (in_sub_) return true;
      int& v = p_.values[index_];
      v = std::min(kMaxValue, std::max(v, 0) * 10 + (b - '0'));
      return true;
    }
    if (b == ';') {
      any_ = true;
      in_sub_ = false;
      if (index_ + 1 >= kMaxParameters) {
        p_.too_many = true;
      } else {
        ++index_;
      }
      return true;
    }
    if (b == ':') {
      any_ = true;
      in_sub_ = true;
      return true;
    }
    return false;
  }
  void finish() { p_.count = any_ ? index_ + 1 : 0; }

 private:
  Parameters& p_;
  int index_ = 0;
  bool any_ = false;
  bool in_sub_ = false;
};

// The modifiers of xterm's modifier parameter, where the sequence has one.
Modifiers modifier_parameter(int value) { return keytable::from_xterm_parameter(value); }

}  // namespace

namespace detail {

// One thing found at the start of the bytes held.
struct Parsed {
  enum class What {
    NeedMore,
    Nothing,
    Key,
    Mouse,
    PasteBegin,
    PasteEnd,
    Mode,
    Ready,  // the answer to a device status question: CSI 0 n
    SkipCsi,
    SkipPrivateCsi,
    SkipSs3,
    SkipString,  // too long: its further bytes are skipped
  };
  What what = What::Nothing;
  std::size_t length = 0;
  // A key: one of the table (key set) or a character (key null).
  const keytable::PcKey* key = nullptr;
  Modifiers mods;
  char32_t ch = 0;
  InputEvent mouse;
  int mode = 0;
  int state = 0;
  bool ends_in_esc = false;
};

}  // namespace detail

namespace {

using detail::Parsed;
using What = Parsed::What;

Parsed made(What what, std::size_t length) {
  Parsed p;
  p.what = what;
  p.length = length;
  return p;
}

Parsed need_more() { return made(What::NeedMore, 0); }

Parsed nothing(std::size_t length) { return made(What::Nothing, length); }

Parsed key_of(std::size_t length, const keytable::PcKey* key, Modifiers mods) {
  if (key == nullptr) return nothing(length);
  Parsed p = made(What::Key, length);
  p.key = key;
  p.mods = mods;
  return p;
}

Parsed key_named(std::size_t length, std::string_view name, Modifiers mods) {
  return key_of(length, keytable::find(name), mods);
}

Parsed key_meaning(std::size_t length, const sequences::Meaning& m, Modifiers extra) {
  return key_named(length, m.key, merged(m.mods, extra));
}

// The key that types an ASCII code, or a character of the PC character set.
Parsed character(std::size_t length, char32_t ch, Modifiers mods) {
  if (ch >= 128) {
    Parsed p = made(What::Key, length);
    p.ch = ch;
    p.mods = mods;
    return p;
  }
  // Every typed character looks its key up: once per code, not once per key.
  static const auto kAscii = [] {
    std::array<std::optional<keytable::HeldKey>, 128> table;
    for (char32_t c = 0; c < 128; ++c) table[c] = keytable::key_for_char(c);
    return table;
  }();
  const auto& held = kAscii[ch];
  if (!held) return nothing(length);
  return key_of(length, held->key, merged(held->mods, mods));
}

// A character after ESC: the Alt key of it.
Parsed alt_character(std::size_t length, char ch) {
  return character(length, static_cast<unsigned char>(ch), Modifiers{false, true, false});
}

// A mouse report: button code b (xterm's: low bits the button, 32 motion, 64 and
// 128 the wheel and further buttons), column x and row y from 1.
Parsed mouse_report(std::size_t length, int b, int x, int y) {
  if (b < 0 || (b & (64 | 128)) != 0) return nothing(length);  // no button of the PC mouse
  Parsed p = made(What::Mouse, length);
  if ((b & 32) != 0) {
    p.mouse.kind = InputEvent::Kind::MouseMove;
  } else if ((b & 3) == 3) {
    return nothing(length);  // a release
  } else {
    p.mouse.kind = InputEvent::Kind::MouseDown;
    p.mouse.button = b & 3;
  }
  p.mouse.row = std::clamp(y, 1, kRows);
  p.mouse.col = std::clamp(x, 1, kCols);
  return p;
}

// CSI n ~ and rxvt's CSI n $ (Shift), CSI n ^ (Ctrl), CSI n @ (Ctrl-Shift).
Parsed tilde_sequence(std::size_t length, const Parameters& p, char final) {
  if (p.count == 0) return nothing(length);
  const int number = p[0];
  Modifiers mods;
  if (final == '~') {
    if (number == 200 && p.count == 1) return made(What::PasteBegin, length);
    if (number == 201 && p.count == 1) return made(What::PasteEnd, length);
    // xterm's modifyOtherKeys: CSI 27 ; modifiers ; code ~
    if (number == 27 && p.count == 3)
      return character(length, static_cast<char32_t>(std::max(p[2], 0)), modifier_parameter(p[1]));
    if (p.count > 2) return nothing(length);
    mods = modifier_parameter(p[1]);
  } else {
    if (p.count != 1) return nothing(length);
    mods.shift = final == '$' || final == '@';
    mods.ctrl = final == '^' || final == '@';
  }
  auto m = sequences::tilde_key(number);
  return m ? key_meaning(length, *m, mods) : nothing(length);
}

// CSI code ; modifiers u: a key by its character code. Backspace is 127 (or 8) there,
// so Ctrl-Backspace comes as CSI 127;5u.
Parsed code_sequence(std::size_t length, const Parameters& p) {
  if (p.count < 1 || p.count > 3 || p[0] < 0) return nothing(length);
  const Modifiers mods = modifier_parameter(p[1]);
  if (p[0] == 127 || p[0] == 8) return key_named(length, "Backspace", mods);
  return character(length, static_cast<char32_t>(p[0]), mods);
}

// CSI 1 ; m X: cursor keys, Home, End, F1..F4 with xterm's modifier parameter.
Parsed letter_sequence(std::size_t length, const Parameters& p, char final) {
  if (p.count > 2 || (p.count >= 1 && p[0] != 1 && p[0] != -1)) return nothing(length);
  if (final == 'E' || final == 'G') return key_meaning(length, *sequences::keypad_key('E'), {});
  auto m = sequences::csi_letter_key(final);
  return m ? key_meaning(length, *m, modifier_parameter(p[1])) : nothing(length);
}

Parsed csi_meaning(std::size_t length, char prefix, const Parameters& p, bool dollar, char final) {
  if (p.too_many) return nothing(length);
  if (prefix == '<') {
    // SGR mouse report: press or motion M, release m.
    if (p.count != 3 || dollar || final != 'M') return nothing(length);
    return mouse_report(length, p[0], p[1], p[2]);
  }
  if (prefix == '?') {
    // The answer to a mode question: CSI ? mode ; state $ y
    if (!dollar || final != 'y' || p.count != 2 || p[0] < 0 || p[1] < 0) return nothing(length);
    Parsed r = made(What::Mode, length);
    r.mode = p[0];
    r.state = p[1];
    return r;
  }
  if (prefix != 0 || dollar) return nothing(length);
  if (final == '~' || final == '$' || final == '^' || final == '@')
    return tilde_sequence(length, p, final);
  if (final == 'u') return code_sequence(length, p);
  if (final == 'n') return p.count == 1 && p[0] == 0 ? made(What::Ready, length) : nothing(length);
  // rxvt's decimal mouse report: CSI b+32 ; x ; y M
  if (final == 'M')
    return p.count == 3 ? mouse_report(length, p[0] - 32, p[1], p[2]) : nothing(length);
  return letter_sequence(length, p, final);
}

}  // namespace

std::vector<EntryKey> keys_from_entry(
    const std::function<std::optional<std::string>(std::string_view capname)>& lookup) {
  std::vector<EntryKey> keys;
  // Only sequences: a key string that is a plain character or control character
  // (kbs=^H, kspd=^Z) would take a typed key away.
  auto add = [&](std::string_view capname, std::string_view key, Modifiers mods) {
    auto bytes = lookup(capname);
    if (!bytes || bytes->size() < 2 || bytes->size() > kMaxSequence || (*bytes)[0] != kEsc) return;
    keys.push_back(EntryKey{std::move(*bytes), key, mods});
  };
  for (const sequences::Capability& cap : sequences::entry_capabilities()) {
    add(cap.name, cap.meaning.key, cap.meaning.mods);
  }
  for (const std::string& name : keytable::extended_keynames()) {
    if (auto held = keytable::key_for_keyname(name)) add(name, held->key->name, held->mods);
  }
  return keys;
}

InputDecoder::InputDecoder(std::vector<EntryKey> entry_keys, int erase_byte, bool lf_is_enter)
    : entry_keys_(std::move(entry_keys)),
      erase_is_ctrl_h_(erase_byte == 8),
      lf_is_enter_(lf_is_enter) {}

void InputDecoder::feed(std::string_view bytes, Clock::time_point now) {
  if (bytes.empty()) return;
  last_byte_ = now;
  skip_bytes(bytes);
  held_.append(bytes);
  settle(false);
}

std::optional<InputEvent> InputDecoder::next(Clock::time_point now) {
  const bool holding = !held_.empty() || skipping_ != Skipping::None;
  if (holding && now >= last_byte_ + kSequenceWait) {
    skipping_ = Skipping::None;
    string_esc_ = false;
    settle(true);
  }
  if (in_paste_ && held_.empty() && now >= last_byte_ + kPasteWait) take(made(What::PasteEnd, 0));
  if (events_.empty()) return std::nullopt;
  InputEvent event = events_.front();
  events_.pop_front();
  return event;
}

std::optional<InputDecoder::Clock::time_point> InputDecoder::deadline() const {
  if (!held_.empty() || skipping_ != Skipping::None) return last_byte_ + kSequenceWait;
  if (in_paste_) return last_byte_ + kPasteWait;
  return std::nullopt;
}

std::optional<int> InputDecoder::mode_state(int mode) const {
  auto it = modes_.find(mode);
  if (it == modes_.end()) return std::nullopt;
  return it->second;
}

// Turns the bytes held into events as far as they go; timed_out settles a sequence
// still open as what its bytes are by themselves.
void InputDecoder::settle(bool timed_out) {
  std::size_t at = 0;
  while (at < held_.size()) {
    Parsed p = parse(at, timed_out, false);
    if (p.what == What::NeedMore) break;
    take(p);
    at += std::max<std::size_t>(p.length, 1);
  }
  held_.erase(0, at);
}

// Drops the bytes of a sequence or string too long to hold, up to its end.
void InputDecoder::skip_bytes(std::string_view& bytes) {
  while (skipping_ != Skipping::None && !bytes.empty()) {
    const auto b = static_cast<unsigned char>(bytes.front());
    if (skipping_ != Skipping::String) {
      const bool ss3 = skipping_ == Skipping::Ss3;
      const bool within = ss3 ? (b >= '0' && b <= ';')
                              : (is_parameter(b) || is_intermediate(b) || b == 0x7f);
      const bool last = is_final(b) || (skipping_ == Skipping::Csi && b == '$');
      if (within && !last) {
        bytes.remove_prefix(1);
        continue;
      }
      if (last) bytes.remove_prefix(1);
      skipping_ = Skipping::None;  // a control character or other byte is read again
      continue;
    }
    if (string_esc_) {
      string_esc_ = false;
      skipping_ = Skipping::None;
      if (b == '\\') {
        bytes.remove_prefix(1);
      } else {
        held_.push_back(kEsc);  // not the string's end: a sequence of its own
      }
      continue;
    }
    bytes.remove_prefix(1);
    if (b == 0x07) skipping_ = Skipping::None;
    if (b == kEsc) string_esc_ = true;
  }
}

void InputDecoder::take(const Parsed& p) {
  switch (p.what) {
    case What::Key: {
      auto pair = p.key != nullptr ? keytable::pair_of(*p.key, p.mods)
                                   : keytable::pair_for_char(p.ch, p.mods.alt);
      if (pair) push_key(*pair);
      break;
    }
    case What::Mouse: events_.push_back(p.mouse); break;
    case What::PasteBegin:
      if (!in_paste_) pasted_keys_ = 0;
      in_paste_ = true;
      break;
    case What::PasteEnd:
      if (in_paste_) events_.push_back(InputEvent{InputEvent::Kind::PasteEnd});
      in_paste_ = false;
      break;
    case What::Mode:
      if (modes_.size() < kMaxModes || modes_.contains(p.mode)) modes_[p.mode] = p.state;
      break;
    case What::Ready: ++ready_answers_; break;
    case What::SkipCsi: skipping_ = Skipping::Csi; break;
    case What::SkipPrivateCsi: skipping_ = Skipping::PrivateCsi; break;
    case What::SkipSs3: skipping_ = Skipping::Ss3; break;
    case What::SkipString:
      skipping_ = Skipping::String;
      string_esc_ = p.ends_in_esc;
      break;
    case What::NeedMore:
    case What::Nothing: break;
  }
}

void InputDecoder::push_key(keytable::PcPair pair) {
  InputEvent event{InputEvent::Kind::Key};
  event.ascii = pair.ascii;
  event.scan = pair.scan;
  if (in_paste_) {
    if (pasted_keys_ >= kMaxPastedKeys) return;
    ++pasted_keys_;
    event.pasted = true;
  }
  events_.push_back(event);
}

// The thing that starts at held_[at]; after_esc: it follows an ESC, and only a key
// sequence counts (the ESC is then Alt).
InputDecoder::Parsed InputDecoder::parse(std::size_t at, bool timed_out, bool after_esc) const {
  if (held_[at] == kEsc) return parse_escape(at, timed_out, after_esc);
  if (after_esc) return nothing(0);
  return parse_char(at, timed_out, false);
}

InputDecoder::Parsed InputDecoder::parse_escape(std::size_t at, bool timed_out,
                                                bool after_esc) const {
  if (at + 1 >= held_.size()) {
    if (!timed_out) return need_more();
    return after_esc ? nothing(0) : key_named(1, "Esc", {});
  }
  const char second = held_[at + 1];
  if (second == '[' || second == 'O') {
    Parsed p = second == '[' ? parse_csi(at, timed_out) : parse_ss3(at, timed_out);
    if (p.what != What::Nothing || p.length < 3) return p;
    // A sequence unknown here may be one of the entry's own keys. Where both know
    // one, these forms win: rxvt's entry calls SS3 B Ctrl-Shift-Down, which is
    // what its Down sends in application mode.
    for (const EntryKey& k : entry_keys_) {
      if (k.bytes.size() == p.length && held_.compare(at, p.length, k.bytes) == 0) {
        return key_named(p.length, k.key, k.mods);
      }
    }
    return p;
  }
  Parsed entry = parse_entry_key(at, timed_out);
  if (entry.what != What::Nothing || after_esc) return entry;
  if (second == kEsc) {
    // ESC ESC and a key sequence: the key with Alt (rxvt's Alt); otherwise the
    // first ESC is the Esc key (ESC ESC O alone: Esc, then Alt-O).
    Parsed inner = parse(at + 1, timed_out, true);
    if (inner.what == What::NeedMore) return inner;
    const bool alt_letter = inner.length == 2 && (held_[at + 2] == '[' || held_[at + 2] == 'O');
    if (inner.what == What::Key && !alt_letter) {
      inner.length += 1;
      inner.mods.alt = true;
      return inner;
    }
    return key_named(1, "Esc", {});
  }
  if (second == 'P' || second == ']' || second == '_') return parse_string(at, timed_out);
  // ESC before a character: Alt. Before anything else both are dropped.
  Parsed c = parse_char(at + 1, timed_out, true);
  if (c.what == What::NeedMore) return c;
  c.length += 1;
  return c;
}

// ESC [ ...: a key, a mouse report, a paste marker or a mode answer.
InputDecoder::Parsed InputDecoder::parse_csi(std::size_t at, bool timed_out) const {
  const std::size_t size = held_.size();
  std::size_t i = at + 2;
  if (i >= size) return timed_out ? alt_character(2, '[') : need_more();
  if (held_[i] == 'M') return parse_x10_mouse(at, timed_out);
  if (held_[i] == '[') {
    // The Linux console's F1..F5: ESC [ [ A..E
    if (i + 1 >= size) return timed_out ? nothing(size - at) : need_more();
    const char f = held_[i + 1];
    if (!is_final(static_cast<unsigned char>(f))) return nothing(3);
    if (f >= 'A' && f <= 'E') return key_named(4, std::string("F") + char('1' + (f - 'A')), {});
    return nothing(4);
  }
  char prefix = 0;
  if (held_[i] == '<' || held_[i] == '=' || held_[i] == '>' || held_[i] == '?') prefix = held_[i++];
  Parameters params;
  ParameterReader reader(params);
  bool dollar = false;
  bool intermediates = false;
  bool broken = false;
  for (; i < size; ++i) {
    const auto b = static_cast<unsigned char>(held_[i]);
    if (is_parameter(b)) {
      if (intermediates || !reader.read(b)) broken = true;
    } else if (b == '$' && prefix != '?') {
      break;  // rxvt's Shift form, CSI n $, ends here
    } else if (is_intermediate(b)) {
      if (b != '$' || dollar) broken = true;
      dollar = b == '$';
      intermediates = true;
    } else if (is_final(b)) {
      break;
    } else if (b != 0x7f) {
      return nothing(i - at);  // cut short: the byte that broke it in is read again
    }
  }
  if (i >= size) {
    if (timed_out) return nothing(size - at);
    if (size - at > kMaxSequence)
      return made(prefix == '?' ? What::SkipPrivateCsi : What::SkipCsi, size - at);
    return need_more();
  }
  const std::size_t length = i - at + 1;
  if (broken || length > kMaxSequence) return nothing(length);
  reader.finish();
  return csi_meaning(length, prefix, params, dollar, held_[i]);
}

// ESC O ...: cursor and function keys in application mode, the keypad.
InputDecoder::Parsed InputDecoder::parse_ss3(std::size_t at, bool timed_out) const {
  const std::size_t size = held_.size();
  std::size_t i = at + 2;
  if (i >= size) return timed_out ? alt_character(2, 'O') : need_more();
  Parameters params;
  ParameterReader reader(params);
  for (; i < size; ++i) {
    const auto b = static_cast<unsigned char>(held_[i]);
    if (is_final(b)) break;
    if (!is_parameter(b) || !reader.read(b)) {
      // Alt-O and then something else; a cut-short sequence is dropped.
      return i == at + 2 ? alt_character(2, 'O') : nothing(i - at);
    }
  }
  if (i >= size) {
    if (timed_out) return nothing(size - at);
    if (size - at > kMaxSequence) return made(What::SkipSs3, size - at);
    return need_more();
  }
  const std::size_t length = i - at + 1;
  reader.finish();
  if (length > kMaxSequence || params.too_many || params.count > 2) return nothing(length);
  const char final = held_[i];
  // Modifiers as SS3 m X or SS3 1 ; m X; the keypad types the same with any.
  if (auto m = sequences::keypad_key(final)) return key_meaning(length, *m, {});
  auto m = sequences::ss3_letter_key(final);
  if (!m) return nothing(length);
  return key_meaning(length, *m, modifier_parameter(params.count == 2 ? params[1] : params[0]));
}

// ESC [ M b x y: the X10 and normal mouse report, each value a byte plus 32, or in
// the UTF-8 form (mode 1005) a character plus 32.
InputDecoder::Parsed InputDecoder::parse_x10_mouse(std::size_t at, bool timed_out) const {
  const std::size_t size = held_.size();
  std::size_t i = at + 3;
  std::array<int, 3> values{};
  for (int& v : values) {
    if (i >= size) return timed_out ? nothing(size - at) : need_more();
    const auto b = static_cast<unsigned char>(held_[i]);
    if (b < 0x20) return nothing(i - at);  // cut short by a key or a new sequence
    if (b >= 0xc2 && b <= 0xdf) {
      if (i + 1 >= size) return timed_out ? nothing(size - at) : need_more();
      const auto c = static_cast<unsigned char>(held_[i + 1]);
      if ((c & 0xc0) == 0x80) {
        v = (((b & 0x1f) << 6) | (c & 0x3f)) - 32;
        i += 2;
        continue;
      }
    }
    v = b - 32;
    ++i;
  }
  return mouse_report(i - at, values[0], values[1], values[2]);
}

// ESC P, ESC ], ESC _: a string the terminal sends (answers to questions), up to BEL
// or ESC \; dropped. ESC and one of these letters alone is that Alt key.
InputDecoder::Parsed InputDecoder::parse_string(std::size_t at, bool timed_out) const {
  const std::size_t size = held_.size();
  if (at + 2 >= size) return timed_out ? alt_character(2, held_[at + 1]) : need_more();
  for (std::size_t i = at + 2; i < size; ++i) {
    if (held_[i] == '\x07') return nothing(i - at + 1);
    if (held_[i] != kEsc) continue;
    if (i + 1 < size) return nothing(held_[i + 1] == '\\' ? i - at + 2 : i - at);
  }
  if (timed_out) return nothing(size - at);
  Parsed p = made(What::SkipString, size - at);
  p.ends_in_esc = held_.back() == kEsc;
  return p;
}

// One character (ASCII or UTF-8) as the key it is; alt when it follows ESC.
InputDecoder::Parsed InputDecoder::parse_char(std::size_t at, bool timed_out, bool alt) const {
  const auto b = static_cast<unsigned char>(held_[at]);
  const Modifiers mods{false, alt, false};
  if (b < 0x80) {
    // ^H is Backspace; so is DEL, unless the erase key sends ^H: then DEL can only
    // come from a Backspace with Ctrl held.
    if (b == 8) return key_named(1, "Backspace", mods);
    if (b == '\n' && lf_is_enter_) return key_named(1, "Enter", mods);
    if (b == 0x7f) return key_named(1, "Backspace", Modifiers{false, alt, erase_is_ctrl_h_});
    return character(1, b, mods);
  }
  int length = 0;
  char32_t ch = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (b >= 0xc2 && b <= 0xdf) {
    length = 2;
    ch = b & 0x1f;
  } else if (b >= 0xe0 && b <= 0xef) {
    length = 3;
    ch = b & 0x0f;
    if (b == 0xe0) low = 0xa0;   // no overlong forms
    if (b == 0xed) high = 0x9f;  // no surrogates
  } else if (b >= 0xf0 && b <= 0xf4) {
    length = 4;
    ch = b & 0x07;
    if (b == 0xf0) low = 0x90;
    if (b == 0xf4) high = 0x8f;
  } else {
    return nothing(1);
  }
  for (int k = 1; k < length; ++k) {
    if (at + k >= held_.size()) return timed_out ? nothing(held_.size() - at) : need_more();
    const auto c = static_cast<unsigned char>(held_[at + k]);
    if (c < low || c > high) return nothing(k);
    low = 0x80;
    high = 0xbf;
    ch = (ch << 6) | (c & 0x3f);
  }
  return character(length, ch, mods);
}

// The longest of the entry's key strings that the bytes start with (for those that
// are no CSI or SS3 sequence, such as the Linux console's ESC Tab for Shift-Tab).
InputDecoder::Parsed InputDecoder::parse_entry_key(std::size_t at, bool timed_out) const {
  const std::size_t available = held_.size() - at;
  const EntryKey* best = nullptr;
  bool longer_possible = false;
  for (const EntryKey& k : entry_keys_) {
    if (k.bytes.size() <= available) {
      if (held_.compare(at, k.bytes.size(), k.bytes) == 0 &&
          (best == nullptr || k.bytes.size() > best->bytes.size())) {
        best = &k;
      }
    } else if (held_.compare(at, available, k.bytes, 0, available) == 0) {
      longer_possible = true;
    }
  }
  if (longer_possible && !timed_out) return need_more();
  if (best != nullptr) return key_named(best->bytes.size(), best->key, best->mods);
  return nothing(0);
}

}  // namespace console::tty
