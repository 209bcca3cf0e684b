// Turning terminal events into waiting keys, button counts and the pointer's cell.

#include "console/input.h"

#include <optional>
#include <utility>

#include "base/control.h"

namespace console::input {
namespace {

MouseState g_mouse{};
std::deque<KeyEvent> g_keys;
std::optional<InputEvent> g_ahead;  // waited for, and taken in by the next drain
int g_paste_targets = 0;
bool g_paste_refused = false;  // the pasted text arriving got its bell already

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

bool is_mouse(const InputEvent& event) {
  return event.kind == InputEvent::Kind::MouseDown || event.kind == InputEvent::Kind::MouseMove;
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
      g_mouse.pointer = {event.row, event.col};
      if (event.button >= 0 && event.button < 3) {
        ++g_mouse.presses[event.button];
        g_mouse.pressed_at = g_mouse.pointer;
      }
      break;
    case InputEvent::Kind::MouseMove: g_mouse.pointer = {event.row, event.col}; break;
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
  for (;;) {
    std::optional<InputEvent> event = std::exchange(g_ahead, std::nullopt);
    if (!event) event = t->next_event(0);
    if (!event) break;
    // Widgets read one key a poll and look at the pointer after it: a pointer report
    // waits until the keys before it are read, and what follows it waits for the next
    // poll, so that keys, pointing and clicks are seen in the order they were made.
    if (is_mouse(*event) && !g_keys.empty()) {
      g_ahead = event;
      break;
    }
    absorb(*event);
    ++taken;
    if (is_mouse(*event)) break;
  }
  return taken;
}

bool wait_for_event() {
  Terminal* t = attached_terminal();
  if (t == nullptr) return false;
  if (g_ahead) return true;
  present();
  g_ahead = t->next_event(-1);
  if (g_ahead && g_ahead->kind == InputEvent::Kind::Closed) absorb(*std::exchange(g_ahead, {}));
  return true;
}

void forget_waiting() { g_ahead.reset(); }

void open_paste_target() { ++g_paste_targets; }

void close_paste_target() { --g_paste_targets; }

void collect_presses(KeyEvent& into) {
  into.left = g_mouse.presses[0];
  into.middle = g_mouse.presses[1];
  into.right = g_mouse.presses[2];
  into.at = into.left || into.middle || into.right ? g_mouse.pressed_at : MousePos{};
  g_mouse.presses[0] = g_mouse.presses[1] = g_mouse.presses[2] = 0;
}

}  // namespace console::input
