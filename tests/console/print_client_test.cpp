// Loading the print client library: every function or nothing.

#include "console/unix/print_client.h"

#include <gtest/gtest.h>

namespace {

using console::print_client::Library;

TEST(PrintClient, TheSystemLibraryGivesEveryFunction) {
  const Library library(console::print_client::kLibraryName);
  const console::print_client::Functions* f = library.functions();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->get_named_dest, &::cupsGetNamedDest) << "the copy the process already has";
  EXPECT_EQ(f->cancel_job, &::cupsCancelJob2);
  EXPECT_EQ(console::print_client::functions()->create_job, &::cupsCreateJob);
}

TEST(PrintClient, AMissingLibraryOrFunctionGivesNone) {
  // libm loads but has none of the functions.
  for (const char* name : {"libkestrel-no-such-library.so.2", "libm.so.6"}) {
    EXPECT_EQ(Library(name).functions(), nullptr) << name;
  }
}

}  // namespace
