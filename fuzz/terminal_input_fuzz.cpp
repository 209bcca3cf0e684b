// Feeds arbitrary bytes to the terminal input decoder as a terminal would send them:
// the whole input at once, in pieces at one moment, and in pieces with time passing
// between them (so that open sequences settle). Truncated and garbage escape
// sequences, stray mouse reports and invalid UTF-8 must all end as PC keys, mouse
// events or nothing, never as a fault, with the decoder's memory bounded; and how
// the bytes were cut into reads must not change what they mean.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key_table.h"
#include "console/screen.h"
#include "console/tty/input_decoder.h"

namespace {

using console::InputEvent;
using console::tty::InputDecoder;
using Clock = InputDecoder::Clock;
using namespace std::chrono_literals;

// Bytes a decoder may hold back for a sequence still open: a sequence's worth.
constexpr std::size_t kMaxHeld = 64;

// A broken promise stops the run where it was found.
void require(bool ok, const char* promise) {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\n", promise);
  std::abort();
}

// Key strings of an entry beside the built-in forms, some of them no CSI or SS3
// sequence (the Linux console's ESC Tab), one a prefix of a longer built-in form.
std::vector<console::tty::EntryKey> entry_keys() {
  const std::map<std::string, std::string, std::less<>> entry = {
      {"kcbt", "\x1b\t"},  {"kf1", "\x1b[[A"},   {"kend", "\x1b[8~"}, {"kDN5", "\x1bOb"},
      {"kich1", "\x1b#2"}, {"kdch1", "\x1b#2~"}, {"kbs", "\x7f"},     {"kpADD", "\x1bOk"},
  };
  return console::tty::keys_from_entry([&](std::string_view cap) -> std::optional<std::string> {
    auto it = entry.find(cap);
    if (it == entry.end()) return std::nullopt;
    return it->second;
  });
}

// Every pair a key can give: a variant of the key table, or a character of the PC set
// (scan code 0, as the PC gives for a code typed with Alt on the keypad); never the
// pair of no key, (0, 0).
bool valid_pair(int ascii, int scan) {
  static const std::bitset<256 * 256> pairs = [] {
    std::bitset<256 * 256> all;
    for (const auto& k : console::keytable::keys()) {
      for (const auto& p : {k.plain, k.shift, k.ctrl, k.alt}) all.set(p.ascii * 256 + p.scan);
    }
    return all;
  }();
  if (ascii < 0 || ascii > 255 || scan < 0 || scan > 255) return false;
  if (scan == 0) return ascii >= 1;
  return pairs.test(ascii * 256 + scan);
}

void check(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::Key: require(valid_pair(e.ascii, e.scan), "a key is a PC pair"); break;
    case InputEvent::Kind::MouseDown:
      require(e.button >= 0 && e.button <= 2, "a press is of the left, middle or right button");
      [[fallthrough]];
    case InputEvent::Kind::MouseMove:
      require(e.row >= 1 && e.row <= console::kRows && e.col >= 1 && e.col <= console::kCols,
              "the pointer is on the screen");
      break;
    case InputEvent::Kind::PasteEnd: break;
    default: require(false, "only keys, mouse events and paste ends");
  }
}

// Takes every event ready at now, checking each.
void drain(InputDecoder& d, Clock::time_point now, std::vector<InputEvent>& into) {
  while (auto e = d.next(now)) {
    check(*e);
    into.push_back(*e);
  }
}

bool same(const InputEvent& a, const InputEvent& b) {
  return a.kind == b.kind && a.ascii == b.ascii && a.scan == b.scan && a.button == b.button &&
         a.row == b.row && a.col == b.col && a.pasted == b.pasted;
}

// Piece lengths 1..7 and pauses of 0..39 ms, taken from the bytes themselves.
std::size_t piece_length(std::uint8_t b) { return b % 7 + 1; }
std::chrono::milliseconds pause(std::uint8_t b) { return std::chrono::milliseconds(b % 40); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static const auto entry = entry_keys();
  const int erase = size > 0 && (data[0] & 1) ? 8 : 127;
  const Clock::time_point start{};

  // All at once.
  InputDecoder whole(entry, erase);
  std::vector<InputEvent> whole_events;
  whole.feed(bytes, start);
  require(whole.held_bytes() <= kMaxHeld, "no more than a sequence is held");
  drain(whole, start + 10s, whole_events);
  require(!whole.deadline(), "everything settles once the terminal is quiet");
  require(whole_events.size() <= size, "no more events than bytes");

  // In pieces, all at one moment: the same events.
  InputDecoder pieces(entry, erase);
  std::vector<InputEvent> piece_events;
  for (std::size_t at = 0; at < size;) {
    const std::size_t n = std::min(piece_length(data[at]), size - at);
    pieces.feed(bytes.substr(at, n), start);
    require(pieces.held_bytes() <= kMaxHeld, "no more than a sequence is held");
    drain(pieces, start, piece_events);
    at += n;
  }
  drain(pieces, start + 10s, piece_events);
  require(piece_events.size() == whole_events.size(), "reads cut anywhere give the same events");
  for (std::size_t i = 0; i < whole_events.size(); ++i) {
    require(same(piece_events[i], whole_events[i]), "reads cut anywhere give the same events");
  }

  // In pieces with time passing: open sequences settle on the way.
  InputDecoder timed(entry, erase);
  std::vector<InputEvent> timed_events;
  Clock::time_point now = start;
  for (std::size_t at = 0; at < size;) {
    const std::size_t n = std::min(piece_length(data[at]), size - at);
    timed.feed(bytes.substr(at, n), now);
    require(timed.held_bytes() <= kMaxHeld, "no more than a sequence is held");
    now += pause(data[at]);
    drain(timed, now, timed_events);
    // Else a wait for input would end at once, again and again.
    require(!timed.deadline() || *timed.deadline() > now,
            "no deadline is left past once the events are taken");
    at += n;
  }
  drain(timed, now + 10s, timed_events);
  require(!timed.deadline(), "everything settles once the terminal is quiet");
  require(timed_events.size() <= size + 1, "no more events than bytes");
  return 0;
}
