// The print spooler on Unix: the default destination of the print system, reached
// through its client library loaded on first use.

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/run_errors.h"
#include "print/spooler.h"
#include "print/unix/print_client.h"

namespace print::spooler {

namespace {

constexpr int kStateStopped = 5;  // IPP printer-state "stopped"

using client::Functions;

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

}  // namespace

bool default_ready() {
  const Functions* cups = client::functions();
  if (cups == nullptr) return false;
  const Dest dest = default_dest(*cups);
  if (!dest) return false;
  const char* state = dest_option(*cups, *dest, "printer-state");
  const char* accepting = dest_option(*cups, *dest, "printer-is-accepting-jobs");
  return state != nullptr && std::atoi(state) != kStateStopped && accepting != nullptr &&
         std::strcmp(accepting, "true") == 0;
}

int send_raw(const std::string& bytes) {
  // Without the client library there is no destination.
  const Functions* cups = client::functions();
  if (cups == nullptr) return base::kErrDeviceUnavailable;
  const Dest dest = default_dest(*cups);
  if (!dest) return base::kErrDeviceUnavailable;
  const char* name = dest->name;
  const int job = cups->create_job(CUPS_HTTP_DEFAULT, name, "KESTREL", 0, nullptr);
  if (job == 0) return base::kErrDeviceFault;
  bool ok = cups->start_document(CUPS_HTTP_DEFAULT, name, job, "printout", CUPS_FORMAT_RAW, 1) ==
            HTTP_STATUS_CONTINUE;
  ok = ok && cups->write_request_data(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) ==
                 HTTP_STATUS_CONTINUE;
  // The document is finished even after a failed write, so the connection is
  // left ready for the next request.
  const bool finished = cups->finish_document(CUPS_HTTP_DEFAULT, name) == IPP_STATUS_OK;
  if (ok && finished) return 0;
  cups->cancel_job(CUPS_HTTP_DEFAULT, name, job, 0);
  return base::kErrDeviceFault;
}

}  // namespace print::spooler
