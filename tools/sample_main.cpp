// kestrel-sample DIR: makes the sample data set in DIR.
#include <cstdio>
#include <exception>

#include "console/control.h"
#include "sample_data.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestrel-sample DIR\n");
    return 2;
  }
  try {
    sample::make_sample(argv[1]);
  } catch (const console::RuntimeError& e) {
    std::fprintf(stderr, "kestrel-sample: run-time error %d\n", e.number);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrel-sample: %s\n", e.what());
    return 1;
  }
  std::printf("sample data set made in %s\n", argv[1]);
  return 0;
}
