// Feeds arbitrary bytes as an index file: loaded as SELECTFILE loads it, rearranged
// into another sort order as the sort selection does, and browsed in the tag browser
// with keys taken from the input. Reads outside the buffer or record numbers that
// were never in it stop the run.
//
// Input: byte 0 the file, bytes 1-2 the live-record count (signed 16-bit, as the
// charter holds it), byte 3 the orders, byte 4 the number of keys, then the keys,
// then the index bytes.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "base/control.h"
#include "console/input.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "db/index.h"
#include "db/specs.h"
#include "selection/sort_selection.h"
#include "selection/tagwrec.h"
#include "support/scripted_terminal.h"

namespace {

// A broken promise stops the run where it was found.
void require(bool ok, const char* promise) {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\n", promise);
  std::abort();
}

constexpr int kFiles[] = {state::LEAGUE, state::TEAMS, state::ADULTS, state::PLAYER,
                          state::SPONSORS};

// The keys of the browser, and a letter or two for its search.
void queue_key(console::ScriptedTerminal& term, std::uint8_t b) {
  namespace k = console::keys;
  constexpr int kScans[] = {k::kUp,   k::kDown, k::kPgUp, k::kPgDn,
                            k::kHome, k::kEnd,  k::kF10,  k::kAltF10};
  if (b < 8) term.ext(kScans[b]);
  else if (b < 12) term.key(k::kEnter);
  else if (b < 14) term.key(' ');
  else if (b < 16) term.key(b == 14 ? k::kCtrlC : k::kCtrlR);
  else term.key('A' + b % 26);
}

std::string index_path() { return "/tmp/kestrel-fuzz-" + std::to_string(::getpid()) + ".DBI"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const int file = kFiles[data[0] % 5];
  const int count = static_cast<std::int16_t>(data[1] | (data[2] << 8));
  const int nkeys = data[4] % 32;
  if (size < 5u + static_cast<std::size_t>(nkeys)) return 0;
  const std::uint8_t* keys = data + 5;
  const std::uint8_t* index = keys + nkeys;
  const std::size_t index_size = size - 5 - static_cast<std::size_t>(nkeys);

  const db::FileTable& table = db::file_table(file);
  const int length = table.entry_length;
  const int mx = static_cast<int>(index_size / static_cast<std::size_t>(length));
  {
    std::ofstream out(index_path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(index), static_cast<std::streamsize>(index_size));
  }
  std::vector<std::uint8_t> buffer;
  if (db::READINDEX(index_path(), buffer, length, mx) != 0) return 0;
  std::set<int> numbers;
  for (int e = 0; e < mx; ++e) {
    const std::size_t at = static_cast<std::size_t>(e + 1) * length - 2;
    // Record numbers are 16-bit integers with a sign, as the record files number them.
    numbers.insert(static_cast<std::int16_t>(buffer[at] | (buffer[at + 1] << 8)));
  }

  const auto orders = selection::sort_definitions(file);
  int name_column = 0;
  if (!orders.empty()) {
    const auto& from = orders[(data[3] & 0x0F) % orders.size()];
    const auto& to = orders[(data[3] >> 4) % orders.size()];
    selection::rebuild_entries(buffer, count, length, from, to, db::make_spec(file, mx));
    selection::sort_entries(buffer, count, length);
    name_column = to.name_position;
  }

  console::screen().fill(console::Cell{});
  console::input::pending_keys().clear();
  console::ScriptedTerminal term(false);
  console::attach_terminal(&term);
  for (int i = 0; i < nkeys; ++i) queue_key(term, keys[i]);
  term.ext(console::keys::kF9);
  state::SharedState st;
  selection::TagRequest rq;
  rq.index = buffer;
  rq.count = count;
  rq.entry_length = length;
  rq.name_column = name_column;
  rq.bottom_row = count < 16 ? count + 4 : 20;
  rq.left_col = (80 - length - 2) / 2;
  try {
    const selection::TagResult tagged = selection::TAGWREC(st, rq);
    require(tagged.count == static_cast<int>(tagged.records.size()),
            "the count is the number of records");
    for (int r : tagged.records) require(numbers.count(r) == 1, "a tagged record was in the index");
  } catch (const base::TerminalClosed&) {
  } catch (const base::BackToMenu&) {
  } catch (const base::RuntimeError&) {
  }
  console::attach_terminal(nullptr);
  return 0;
}
