// The printer: the printed lines of a printout, collected and sent to the default
// print destination as one raw job through the system's print spooler.

#include "print/printer.h"

#include "console/terminal.h"
#include "print/spooler.h"

namespace print {

namespace {

// The printout being collected: its bytes, the characters on the current printed
// line and the line width.
struct Spool {
  std::string bytes;
  int column = 0;
  int width = kDefaultLineWidth;
  // Lines nobody ended at exit still reach the printer.
  ~Spool();
};

Spool& spool() {
  static Spool s;
  return s;
}

// One character onto the printed line; a full line continues on a new one.
void put(char c) {
  Spool& s = spool();
  if (c == '\r') {
    s.column = 0;
  } else {
    if (s.column >= s.width) {
      s.bytes += "\r\n";
      s.column = 0;
    }
    ++s.column;
  }
  s.bytes += c;
}

Spool::~Spool() {
  if (bytes.empty()) return;
  console::present();
  spooler::send_raw(bytes);
}

}  // namespace

void set_line_width(int width) { spool().width = width > 0 ? width : kDefaultLineWidth; }

int PRINTERREADY(int port) {
  if (port != 1) return 0;
  // The spooler may be slow to answer: what the screen says meanwhile is shown.
  console::present();
  return spooler::default_ready() ? -1 : 0;
}

void PRINTERTEXT(std::string_view text, bool end_of_line) {
  for (char c : text) put(c);
  if (end_of_line) {
    put('\r');
    spool().bytes += '\n';
  }
}

void PRINTTAB(int col) {
  const Spool& s = spool();
  // A column beyond the line width counts on from the start of the next line, as
  // the blanks that reach it wrap.
  if (col > s.width) col = (col - 1) % s.width + 1;
  while (s.column + 1 < col) put(' ');
}

const std::string& pending() { return spool().bytes; }

int end_printout() {
  Spool& s = spool();
  if (s.bytes.empty()) return 0;
  const std::string bytes = std::move(s.bytes);
  s.bytes.clear();
  s.column = 0;
  return spooler::send_raw(bytes);
}

Printout::~Printout() {
  if (!ended_) end_printout();
}

int Printout::end() {
  if (ended_) return 0;
  ended_ = true;
  return end_printout();
}

}  // namespace print
