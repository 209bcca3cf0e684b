// Turning terminal events into waiting keys, button counts and virtual mouse motion.

#include "console/input.h"

#include <algorithm>

#include "base/control.h"

namespace console::input {
namespace {

MouseState g_mouse{};
std::deque<KeyEvent> g_keys;
int g_paste_targets = 0;
bool g_paste_refused = false;  // the pasted text arriving got its bell already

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

// A pasted key: a printable character for an open line editor, else refused.
void take_pasted(const InputEvent& event) {
  if (g_paste_targets > 0 && event.ascii >= 32 && event.ascii != 127) {
    g_keys.push_back(KeyEvent{event.ascii, event.scan, 0, 0, 0});
    return;
  }
  if (g_paste_refused) return;
  g_paste_refused = true;
  if (Terminal* t = attached_terminal()) t->bell();
}

}  // namespace

MouseState& mouse() { return g_mouse; }
std::deque<KeyEvent>& pending_keys() { return g_keys; }

void absorb(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::Key:
      if (event.pasted) {
        take_pasted(event);
      } else {
        g_keys.push_back(KeyEvent{event.ascii, event.scan, 0, 0, 0});
      }
      break;
    case InputEvent::Kind::PasteEnd: g_paste_refused = false; break;
    case InputEvent::Kind::MouseDown:
      follow_pointer(event.row, event.col);
      if (event.button >= 0 && event.button < 3) ++g_mouse.presses[event.button];
      break;
    case InputEvent::Kind::MouseMove: follow_pointer(event.row, event.col); break;
    case InputEvent::Kind::Resize:
      mark_dirty();
      present();
      break;
    case InputEvent::Kind::Closed: throw base::TerminalClosed{};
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

void open_paste_target() { ++g_paste_targets; }

void close_paste_target() { --g_paste_targets; }

void collect_presses(KeyEvent& into) {
  into.left = g_mouse.presses[0];
  into.middle = g_mouse.presses[1];
  into.right = g_mouse.presses[2];
  g_mouse.presses[0] = g_mouse.presses[1] = g_mouse.presses[2] = 0;
}

}  // namespace console::input
