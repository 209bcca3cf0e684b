// Driving the real program in a pty and counting what it sends.
#include "pty_session.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "suite/state_file.h"

namespace bench {
namespace {

// A frame goes out in one burst: this much silence ends it.
constexpr int kQuietMs = 25;
// A key that changes nothing makes the program send nothing at all.
constexpr int kAnswerMs = 400;

// With KESTREL_BENCH_TRACE set, every measured key's bytes go to stderr, escaped, to
// see where bytes go.
void trace(const std::string& kind, std::string_view bytes, const FrameCost& minimum) {
  if (std::getenv("KESTREL_BENCH_TRACE") == nullptr) return;
  std::string shown;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      shown += "\\e";
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      shown += buf;
    } else {
      shown += static_cast<char>(c);
    }
  }
  std::fprintf(stderr,
               "%s: %zu B (minimum %zu: text %zu, moves %zu, colours %zu, cursor %zu)\n%s\n\n",
               kind.c_str(), bytes.size(), minimum.total(), minimum.text, minimum.moves,
               minimum.colours, minimum.cursor, shown.c_str());
}

}  // namespace

e2e::PtyScreen::Options program_in(const std::string& folder, const std::string& binary,
                                   const std::string& term) {
  e2e::PtyScreen::Options options;
  options.argv = {binary};
  options.term = term;
  options.cwd = folder;
  options.env = {{suite::kStateVariable, ""}};
  return options;
}

std::string kestrel_binary() { return KESTREL_BINARY; }

namespace {
std::string& former_path() {
  static std::string path;
  return path;
}
}  // namespace

const std::string& former_binary() { return former_path(); }

// Absolute, because each program starts in its data folder.
void set_former_binary(std::string path) {
  former_path() = path.empty() ? path : std::filesystem::absolute(path).string();
}

bool main_menu_shown(const e2e::PtyScreen& pty) {
  return pty.row_text(2).find("  Reindex  GlobalEdit  Quit") != std::string::npos &&
         pty.row_text(24).find("DataDir:") != std::string::npos && pty.cell(2, 4).bg == 6 &&
         pty.cell(25, 80).glyph == U'\u255B';
}

KeyStep press(e2e::PtyScreen& pty, std::string_view bytes, std::string kind) {
  const Shown before = snapshot(pty);
  const std::size_t start = pty.output().size();
  pty.send(bytes);
  pty.wait_for_quiet(kQuietMs, kAnswerMs);
  KeyStep step;
  step.kind = std::move(kind);
  step.sent = pty.output().size() - start;
  step.minimum = minimum_update(before, snapshot(pty));
  trace(step.kind, std::string_view(pty.output()).substr(start), step.minimum);
  return step;
}

std::size_t full_repaint(e2e::PtyScreen& pty) {
  const std::size_t start = pty.output().size();
  pty.signal(SIGWINCH);
  pty.wait_for_quiet(kQuietMs, kAnswerMs);
  return pty.output().size() - start;
}

long peak_memory_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

}  // namespace bench
