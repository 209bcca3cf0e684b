// The printer against a private print server: readiness of the default queue and
// printouts arriving as one job with exactly the printed bytes.

#include "print/printer.h"

#include <cups/cups.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "support/print_server.h"

namespace {

using namespace print;
using testing_support::read_file;

class Printer : public testing_support::PrintQueueTest {
 protected:
  std::string queue_prefix() const override { return "kq"; }
};

// PRINTERREADY gives -1 for ready and 0 otherwise. A stopped or rejecting queue is restored, and
// -1 checked again, before the next step, so that a 0 has a single cause. The missing queue comes
// last, as PRINTER is not set back here.
TEST_F(Printer, ReadyOnlyWhileTheDefaultQueueExistsRunsAndAcceptsJobs) {
  EXPECT_EQ(PRINTERREADY(1), -1);
  for (int port : {0, 2, 3, 4, -1}) EXPECT_EQ(PRINTERREADY(port), 0) << port;

  ASSERT_EQ(admin({"cupsdisable", queue_}), 0);
  EXPECT_EQ(PRINTERREADY(1), 0) << "stopped";
  ASSERT_EQ(admin({"cupsenable", queue_}), 0);
  EXPECT_EQ(PRINTERREADY(1), -1);

  ASSERT_EQ(admin({"cupsreject", queue_}), 0);
  EXPECT_EQ(PRINTERREADY(1), 0) << "rejecting jobs";
  ASSERT_EQ(admin({"cupsaccept", queue_}), 0);
  EXPECT_EQ(PRINTERREADY(1), -1);

  ::setenv("PRINTER", "NOSUCHQUEUE", 1);
  EXPECT_EQ(PRINTERREADY(1), 0) << "missing";
}

TEST_F(Printer, APrintoutArrivesAsOneJobWithExactlyThePrintedBytes) {
  const std::string long_line(140, 'L');
  const std::string full_line(132, 'F');
  {
    Printout printout;
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // escape.
    PRINTERTEXT(
        "\x1b"
        "E",
        true);  // a printer start text with a control code
    PRINTERTEXT("  5 = ");
    PRINTERTEXT("WON: ");
    PRINTTAB(30);
    PRINTERTEXT("Length= 3 ");
    PRINTTAB(60);
    PRINTTAB(40);  // already past: nothing
    PRINTERTEXT("\xc4\xcd", true);
    PRINTERTEXT(long_line, true);
    PRINTERTEXT(full_line, true);
    PRINTERTEXT("", true);
    PRINTERTEXT("\f");  // an end text without a line end
    EXPECT_EQ(printout.end(), 0);
    EXPECT_EQ(printout.end(), 0);
    EXPECT_TRUE(pending().empty());
  }
  EXPECT_EQ(end_printout(), 0);  // nothing left to send

  // The text before the first tab has 11 characters, so 18 blanks put "Length" in column 30. Its
  // 10 characters end in column 39, and 20 blanks lead to column 60. Lines break after 132
  // characters: 140 gives 132 and 8, while exactly 132 adds no empty line.
  const std::string expected =
      "\x1b"
      "E\r\n"
      "  5 = WON: " +
      std::string(18, ' ') + "Length= 3 " + std::string(20, ' ') + "\xc4\xcd\r\n" +
      std::string(132, 'L') + "\r\n" + std::string(8, 'L') + "\r\n" + full_line + "\r\n" + "\r\n" +
      "\f";
  EXPECT_EQ(finished_jobs(), std::vector<int>{IPP_JSTATE_COMPLETED});
  EXPECT_EQ(read_file(output_), expected);
}

TEST_F(Printer, AnOwnerLeftEarlySendsWhatWasPrintedOnce) {
  try {
    Printout printout;
    PRINTERTEXT("PART", true);
    // 140 - 132 = 8, so X lands in column 8 after 7 blanks.
    PRINTTAB(140);  // beyond the line width: continues on the next line
    PRINTERTEXT("X");
    throw 1;
  } catch (int) {
  }
  // Leaving the block by the throw destroyed the Printout, which sent the text. This call finds
  // nothing more, so there is one job.
  EXPECT_EQ(end_printout(), 0);
  EXPECT_EQ(finished_jobs(), std::vector<int>{IPP_JSTATE_COMPLETED});
  EXPECT_EQ(read_file(output_), "PART\r\n" + std::string(7, ' ') + "X");
}

TEST_F(Printer, APrintoutThatCannotBeSentIsReportedAndDropped) {
  ASSERT_EQ(admin({"cupsreject", queue_}), 0);
  PRINTERTEXT("REFUSED", true);
  EXPECT_EQ(end_printout(), 25);
  EXPECT_TRUE(pending().empty());

  ::setenv("PRINTER", "NOSUCHQUEUE", 1);
  PRINTERTEXT("NOWHERE", true);
  EXPECT_EQ(end_printout(), 68);
  ::setenv("PRINTER", queue_.c_str(), 1);
  ASSERT_EQ(admin({"cupsaccept", queue_}), 0);
  // The queue accepts jobs again, yet neither failed text is sent late: the result is 0 and no job
  // appears.
  EXPECT_EQ(end_printout(), 0);
  EXPECT_TRUE(finished_jobs().empty());
}

}  // namespace
