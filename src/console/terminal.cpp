// Presenting the screen array to the attached terminal, paced by frames.

#include "console/terminal.h"

#include <chrono>

namespace console {
namespace {

Terminal* g_terminal = nullptr;
bool g_dirty = true;
std::chrono::steady_clock::time_point g_last_present{};

constexpr auto kFrame = std::chrono::milliseconds(16);

}  // namespace

void attach_terminal(Terminal* terminal) {
  g_terminal = terminal;
  g_dirty = true;
}

Terminal* attached_terminal() { return g_terminal; }

void mark_dirty() { g_dirty = true; }

void present() {
  if (g_terminal == nullptr || !g_dirty) return;
  g_dirty = false;
  g_last_present = std::chrono::steady_clock::now();
  g_terminal->present(screen(), cursor(), blink_mode());
}

void present_if_due() {
  if (!g_dirty || g_terminal == nullptr) return;
  if (std::chrono::steady_clock::now() - g_last_present >= kFrame) present();
}

}  // namespace console
