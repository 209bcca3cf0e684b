#pragma once
// The printer: parallel port 1 is the system's default print destination. Printed
// lines are collected and go to it as one raw text job when the printout ends.

#include <string>
#include <string_view>

namespace print {

inline constexpr int kDefaultLineWidth = 132;

// Sets the printed line width (start-up sets 132): a longer line continues on a
// new printed line.
void set_line_width(int width);

// -1 when the printer on the port is ready (port 1: the default destination exists,
// is not stopped and accepts jobs), else 0; ports 2, 3 and any other give 0.
int PRINTERREADY(int port);

// Prints the text on the current printed line; with end_of_line the line is ended
// (carriage return and line feed).
void PRINTERTEXT(std::string_view text, bool end_of_line = false);

// Advances the printed line to the column (1-based) with blanks.
void PRINTTAB(int col);

// The bytes printed so far and not yet sent.
const std::string& pending();

// Ends the printout: sends the collected bytes as one job and forgets them. Returns
// 0 when sent (or nothing was printed), else the run-time error number for the
// failure (68 device unavailable: no destination; 25 device fault: the job was not
// accepted). A failed printout is dropped, not sent again later.
int end_printout();

// Owns one printout: ends it when the owner leaves, however it leaves, unless
// end() already did.
class Printout {
 public:
  Printout() = default;
  ~Printout();
  Printout(const Printout&) = delete;
  Printout& operator=(const Printout&) = delete;

  // end_printout() once; later calls return 0.
  int end();

 private:
  bool ended_ = false;
};

}  // namespace print
