// Feeds arbitrary bytes as a record of one of the six files: decoded into the record
// image as GETREC does, the computed fields worked out, and every page of the record
// form drawn, as the global edit shows a record. Any number a record can hold (NaN,
// infinities, huge values, negative dates) must draw without fault.
//
// Input: byte 0 the file, then the record bytes (cut or blank-padded to its length).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "db/computefields.h"
#include "db/records.h"
#include "db/specs.h"
#include "toolkit/showpage.h"

namespace {

// A broken promise stops the run where it was found.
void require(bool ok, const char* promise) {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\n", promise);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int file = data[0] % state::kFileCount;
  state::SharedState st;
  st.specs[file] = db::make_spec(file, 0);
  const state::FileSpec& spec = st.specs[file];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  bytes.resize(static_cast<std::size_t>(spec.record_length), ' ');
  db::unpack_record(spec, bytes, st.image[file]);
  db::COMPUTEFIELDS(st, file);
  const int pages = static_cast<int>(db::file_table(file).pages.size());
  for (int page = 0; page < pages; ++page) {
    toolkit::SHOWPAGE(st, file, page, st.attr.normal, st.attr.reverse);
  }
  // What the form shows packs back into a record of the right length.
  require(db::pack_record(spec, st.image[file], std::string(3, '\0')).size() ==
              static_cast<std::size_t>(spec.record_length),
          "db::pack_record(spec, st.image[file], std::string(3, '\0')).size() ==           "
          "static_cast<std::size_t>(spec.record_length)");
  console::screen().fill(console::Cell{});
  return 0;
}
