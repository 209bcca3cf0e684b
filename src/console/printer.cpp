// The printer: the printed lines of a printout, collected and sent to the default
// print destination as one raw job.

#include "console/printer.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "console/print_client.h"
#include "console/terminal.h"

namespace console::printer {

namespace {

constexpr int kErrDeviceFault = 25;
constexpr int kErrDeviceUnavailable = 68;
constexpr int kStateStopped = 5;  // IPP printer-state "stopped"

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

using print_client::Functions;

// A destination the client library gave out, freed by the same library.
struct DestFree {
  const Functions* cups;
  void operator()(cups_dest_t* d) const { cups->free_dests(1, d); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;

// The user's default destination (LPDEST, PRINTER, lpoptions, then the server's).
Dest default_dest(const Functions& cups) {
  return Dest(cups.get_named_dest(CUPS_HTTP_DEFAULT, nullptr, nullptr), DestFree{&cups});
}

const char* dest_option(const Functions& cups, const cups_dest_t& d, const char* name) {
  return cups.get_option(name, d.num_options, d.options);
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

// Sends the bytes as one raw job: 0, or the run-time error number of the failure.
int send(const std::string& bytes) {
  // The print server may be slow to answer: what the screen says meanwhile is shown.
  present();
  // Without the client library there is no destination.
  const Functions* cups = print_client::functions();
  if (cups == nullptr) return kErrDeviceUnavailable;
  const Dest dest = default_dest(*cups);
  if (!dest) return kErrDeviceUnavailable;
  const char* name = dest->name;
  const int job = cups->create_job(CUPS_HTTP_DEFAULT, name, "KESTREL", 0, nullptr);
  if (job == 0) return kErrDeviceFault;
  bool ok = cups->start_document(CUPS_HTTP_DEFAULT, name, job, "printout", CUPS_FORMAT_RAW, 1) ==
            HTTP_STATUS_CONTINUE;
  ok = ok && cups->write_request_data(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) ==
                 HTTP_STATUS_CONTINUE;
  // The document is finished even after a failed write, so the connection is
  // left ready for the next request.
  const bool finished = cups->finish_document(CUPS_HTTP_DEFAULT, name) == IPP_STATUS_OK;
  if (ok && finished) return 0;
  cups->cancel_job(CUPS_HTTP_DEFAULT, name, job, 0);
  return kErrDeviceFault;
}

Spool::~Spool() {
  if (!bytes.empty()) send(bytes);
}

}  // namespace

void set_line_width(int width) { spool().width = width > 0 ? width : kDefaultLineWidth; }

int PRINTERREADY(int port) {
  if (port != 1) return 0;
  present();
  const Functions* cups = print_client::functions();
  if (cups == nullptr) return 0;
  const Dest dest = default_dest(*cups);
  if (!dest) return 0;
  const char* state = dest_option(*cups, *dest, "printer-state");
  const char* accepting = dest_option(*cups, *dest, "printer-is-accepting-jobs");
  const bool ready = state != nullptr && std::atoi(state) != kStateStopped &&
                     accepting != nullptr && std::strcmp(accepting, "true") == 0;
  return ready ? -1 : 0;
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
  return send(bytes);
}

Printout::~Printout() {
  if (!ended_) end_printout();
}

int Printout::end() {
  if (ended_) return 0;
  ended_ = true;
  return end_printout();
}

}  // namespace console::printer
