// Presenting the screen array to the attached terminal, paced by frames.

#include "console/terminal.h"

#include <chrono>

namespace console {
namespace {

using Clock = std::chrono::steady_clock;

Terminal* g_terminal = nullptr;
bool g_dirty = true;
// The frame began at the last present or at the input that the program then acted on,
// whichever came later: drawing the answer to a key is not shown half done.
Clock::time_point g_frame_start{};
unsigned g_marks = 0;

constexpr auto kFrame = std::chrono::milliseconds(16);
// A long job writes the screen all the time; the clock is read on every so many writes.
constexpr unsigned kMarksPerLook = 16;

}  // namespace

void attach_terminal(Terminal* terminal) {
  g_terminal = terminal;
  g_dirty = true;
  g_frame_start = Clock::now();
}

Terminal* attached_terminal() { return g_terminal; }

// A job that keeps writing without asking for keys is still shown, a frame at a time.
void mark_dirty() {
  g_dirty = true;
  if (g_terminal != nullptr && ++g_marks % kMarksPerLook == 0) present_if_due();
}

void present() {
  if (g_terminal == nullptr || !g_dirty) return;
  g_dirty = false;
  g_frame_start = Clock::now();
  g_terminal->present(screen(), cursor(), blink_mode());
}

bool effects_paced() { return g_terminal != nullptr && g_terminal->paces_effects(); }

void present_if_due() {
  if (!g_dirty || g_terminal == nullptr) return;
  if (Clock::now() - g_frame_start >= kFrame) present();
}

void input_taken() { g_frame_start = Clock::now(); }

}  // namespace console
