#pragma once
// The print system's client library, loaded when the printer is first used rather
// than linked: linked, it and the libraries it pulls in (TLS, Kerberos, service
// discovery, the message bus) would be mapped and relocated at every start.

#include <cups/cups.h>

namespace print::client {

inline constexpr const char* kLibraryName = "libcups.so.2";

// The client functions the printer calls.
struct Functions {
  decltype(&::cupsGetNamedDest) get_named_dest = nullptr;
  decltype(&::cupsFreeDests) free_dests = nullptr;
  decltype(&::cupsGetOption) get_option = nullptr;
  decltype(&::cupsCreateJob) create_job = nullptr;
  decltype(&::cupsStartDocument) start_document = nullptr;
  decltype(&::cupsWriteRequestData) write_request_data = nullptr;
  decltype(&::cupsFinishDocument) finish_document = nullptr;
  decltype(&::cupsCancelJob2) cancel_job = nullptr;
};

// One loaded copy of a client library; unloaded by its destructor.
class Library {
 public:
  explicit Library(const char* name);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Its functions, or null when the library or any of the functions is missing.
  const Functions* functions() const { return complete_ ? &functions_ : nullptr; }

 private:
  void* handle_ = nullptr;
  Functions functions_;
  bool complete_ = false;
};

// The functions of the system's client library, loaded on the first call; null when
// it is not installed (then there is no print destination).
const Functions* functions();

}  // namespace print::client
