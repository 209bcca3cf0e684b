// kestrel-help-file FILE: writes the help text that the package installs (the same
// bytes as the KESTREL.DAT of the sample data set). Run by the build, not installed.
#include <cstdio>
#include <fstream>

#include "help_text.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: kestrel-help-file FILE\n", stderr);
    return 2;
  }
  const std::string bytes = sample::help_file_bytes();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "kestrel-help-file: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
