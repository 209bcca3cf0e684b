// The print system's client library, loaded on first use.

#include "print/unix/print_client.h"

#include <dlfcn.h>

namespace print::client {

namespace {

// Looks the function up under its own name into the slot of its own type.
template <typename Fn>
bool bind(void* handle, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(::dlsym(handle, name));
  return slot != nullptr;
}

}  // namespace

Library::Library(const char* name) : handle_(::dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) return;
  Functions& f = functions_;
  complete_ = bind(handle_, "cupsGetNamedDest", f.get_named_dest) &&
              bind(handle_, "cupsFreeDests", f.free_dests) &&
              bind(handle_, "cupsGetOption", f.get_option) &&
              bind(handle_, "cupsCreateJob", f.create_job) &&
              bind(handle_, "cupsStartDocument", f.start_document) &&
              bind(handle_, "cupsWriteRequestData", f.write_request_data) &&
              bind(handle_, "cupsFinishDocument", f.finish_document) &&
              bind(handle_, "cupsCancelJob2", f.cancel_job);
}

Library::~Library() {
  if (handle_ != nullptr) ::dlclose(handle_);
}

const Functions* functions() {
  // Kept loaded until the process ends, as a linked library would be: the library
  // keeps per-thread data with destructors in its own code, and a printout left
  // unsent at exit is sent from a static destructor whose order against this one
  // is not fixed.
  static const Library* const library = new Library(kLibraryName);
  return library->functions();
}

}  // namespace print::client
