// The print spooler on Windows: the user's default printer, a RAW job written to it.

#include "print/spooler.h"

#include <windows.h>
#include <winspool.h>

#include <memory>
#include <vector>

#include "base/run_errors.h"

namespace print::spooler {

namespace {

// Finds the user's default printer, checks whether it can take work, and writes bytes to it as a
// single spooler job. The readiness check and the job each open the printer anew through one
// helper, so no state lasts between calls. The owning handle closes the printer on every return
// path, and a null one stands for any failure to find or open it. Sending does not run the
// readiness check itself.
struct PrinterCloser {
  void operator()(HANDLE h) const { ClosePrinter(h); }
};
using Printer = std::unique_ptr<void, PrinterCloser>;

// The default printer's name, or "" when there is none.
std::wstring default_name() {
  DWORD size = 0;
  // With no buffer this call only reports the length needed; size stays 0 when there is no default
  // printer.
  GetDefaultPrinterW(nullptr, &size);
  if (size == 0) return {};
  std::wstring name(size, L'\0');
  if (!GetDefaultPrinterW(name.data(), &size)) return {};
  // The size counts the terminating null: a five-letter name gives 6, cut here to 5.
  name.resize(size > 0 ? size - 1 : 0);
  return name;
}

Printer open_default() {
  std::wstring name = default_name();
  if (name.empty()) return nullptr;
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return nullptr;
  return Printer(h);
}

// The states in which a job would only wait or fail.
constexpr DWORD kNotReady = PRINTER_STATUS_PAUSED | PRINTER_STATUS_ERROR | PRINTER_STATUS_OFFLINE |
                            PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_PAPER_JAM |
                            PRINTER_STATUS_NOT_AVAILABLE | PRINTER_STATUS_USER_INTERVENTION |
                            PRINTER_STATUS_DOOR_OPEN | PRINTER_STATUS_PENDING_DELETION;

bool printer_ready(HANDLE printer) {
  DWORD needed = 0;
  // The size has to be asked for, because the strings the structure points to are stored in the
  // same buffer behind it.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return false;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  if ((info->Status & kNotReady) != 0) return false;
  // Working offline is a queue attribute, not a status bit, so the mask above cannot catch it.
  return (info->Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) == 0;
}

}  // namespace

bool default_ready() {
  const Printer printer = open_default();
  return printer && printer_ready(printer.get());
}

int send_raw(const std::string& bytes) {
  const Printer printer = open_default();
  if (!printer) return base::kErrDeviceUnavailable;
  wchar_t document[] = L"KESTREL";
  wchar_t raw[] = L"RAW";
  DOC_INFO_1W info{document, nullptr, raw};
  if (StartDocPrinterW(printer.get(), 1, reinterpret_cast<BYTE*>(&info)) == 0)
    return base::kErrDeviceFault;
  bool ok = StartPagePrinter(printer.get()) != 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    DWORD written = 0;
    const auto n = static_cast<DWORD>(bytes.size() - done);
    // A write may take only part: of 1000 bytes, 600 taken leaves 400 for the next pass. Success
    // with nothing written counts as failure, or the loop would never end.
    ok = WritePrinter(printer.get(), const_cast<char*>(bytes.data() + done), n, &written) != 0 &&
         written > 0;
    done += written;
  }
  // The call stands first so that the page is ended even after a failed write; with ok first, &&
  // would skip it.
  ok = EndPagePrinter(printer.get()) != 0 && ok;
  // A job cut short is taken back rather than printed in part.
  if (!ok) {
    AbortPrinter(printer.get());
    return base::kErrDeviceFault;
  }
  return EndDocPrinter(printer.get()) != 0 ? 0 : base::kErrDeviceFault;
}

}  // namespace print::spooler
