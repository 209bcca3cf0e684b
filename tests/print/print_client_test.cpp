// Loading the print client library: every function or nothing.

#include "print/unix/print_client.h"

#include <gtest/gtest.h>

namespace {

using print::client::Library;

TEST(PrintClient, TheSystemLibraryGivesEveryFunction) {
  const Library library(print::client::kLibraryName);
  const print::client::Functions* f = library.functions();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->get_named_dest, &::cupsGetNamedDest) << "the copy the process already has";
  EXPECT_EQ(f->cancel_job, &::cupsCancelJob2);
  EXPECT_EQ(print::client::functions()->create_job, &::cupsCreateJob);
}

TEST(PrintClient, AMissingLibraryOrFunctionGivesNone) {
  // libm loads but has none of the functions.
  for (const char* name : {"libkestrel-no-such-library.so.2", "libm.so.6"}) {
    EXPECT_EQ(Library(name).functions(), nullptr) << name;
  }
}

}  // namespace
