// Turning terminal events into waiting keys, button counts and virtual mouse motion.

#include "console/input.h"

#include <algorithm>

#include "console/control.h"

namespace console::input {
namespace {

MouseState g_mouse{};
std::deque<KeyEvent> g_keys;

void clamp_mouse() {
  g_mouse.x = std::clamp(g_mouse.x, g_mouse.min_x, g_mouse.max_x);
  g_mouse.y = std::clamp(g_mouse.y, g_mouse.min_y, g_mouse.max_y);
}

// The pointer moved on the terminal: move the virtual mouse by the same delta.
void follow_pointer(int row, int col) {
  if (g_mouse.last_row != 0) {
    g_mouse.x += (col - g_mouse.last_col) * 8;
    g_mouse.y += (row - g_mouse.last_row) * 8;
    clamp_mouse();
  }
  g_mouse.last_row = row;
  g_mouse.last_col = col;
}

}  // namespace

MouseState& mouse() { return g_mouse; }
std::deque<KeyEvent>& pending_keys() { return g_keys; }

void absorb(const InputEvent& event) {
  // Pointer motion alone starts no frame: it comes all the time while the mouse moves.
  if (event.kind == InputEvent::Kind::Key || event.kind == InputEvent::Kind::MouseDown) input_taken();
  switch (event.kind) {
    case InputEvent::Kind::Key:
      g_keys.push_back(KeyEvent{event.ascii, event.scan, 0, 0, 0});
      break;
    case InputEvent::Kind::MouseDown:
      follow_pointer(event.row, event.col);
      if (event.button >= 0 && event.button < 3) ++g_mouse.presses[event.button];
      break;
    case InputEvent::Kind::MouseMove:
      follow_pointer(event.row, event.col);
      break;
    case InputEvent::Kind::Resize:
      mark_dirty();
      present();
      break;
    case InputEvent::Kind::Closed:
      throw TerminalClosed{};
    case InputEvent::Kind::PasteEnd:
      break;
  }
}

int drain() {
  Terminal* t = attached_terminal();
  if (t == nullptr) return 0;
  int taken = 0;
  while (auto event = t->next_event(0)) {
    absorb(*event);
    ++taken;
  }
  return taken;
}

bool wait_for_event() {
  Terminal* t = attached_terminal();
  if (t == nullptr) return false;
  present();
  if (auto event = t->next_event(-1)) absorb(*event);
  return true;
}

void collect_presses(KeyEvent& into) {
  into.left = g_mouse.presses[0];
  into.middle = g_mouse.presses[1];
  into.right = g_mouse.presses[2];
  g_mouse.presses[0] = g_mouse.presses[1] = g_mouse.presses[2] = 0;
}

}  // namespace console::input
