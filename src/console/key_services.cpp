// WAITKEY, POLLKEY and KEYBUFFER over the input state.

#include "console/key_services.h"

#include "base/control.h"
#include "console/input.h"

namespace console {
namespace {

bool mouse_in_use(int mouse_use) {
  Terminal* t = attached_terminal();
  return mouse_use != 0 && t != nullptr && t->has_mouse();
}

bool any_presses() {
  const auto& m = input::mouse();
  return m.presses[0] || m.presses[1] || m.presses[2];
}

// Takes the oldest key, with the presses pending when the mouse is in use.
KeyEvent take_key(int mouse_use) {
  KeyEvent key = input::pending_keys().front();
  input::pending_keys().pop_front();
  if (mouse_in_use(mouse_use)) input::collect_presses(key);
  return key;
}

}  // namespace

KeyEvent WAITKEY(int mouse_use) {
  present();
  for (;;) {
    input::drain();
    if (!input::pending_keys().empty()) return take_key(mouse_use);
    if (mouse_in_use(mouse_use) && any_presses()) {
      KeyEvent click;
      input::collect_presses(click);
      return click;
    }
    // Without a terminal no key can ever come: leave rather than hang.
    if (!input::wait_for_event()) throw base::TerminalClosed{};
  }
}

KeyEvent POLLKEY(int mouse_use) {
  present_if_due();
  input::drain();
  if (!input::pending_keys().empty()) return take_key(mouse_use);
  KeyEvent none;
  if (mouse_in_use(mouse_use)) input::collect_presses(none);
  return none;
}

void WAITINPUT() {
  // The event is left for the widget's next poll, which takes it in order.
  if (!input::pending_keys().empty()) return;
  if (!input::wait_for_event()) throw base::TerminalClosed{};
}

PasteTarget::PasteTarget() { input::open_paste_target(); }

PasteTarget::~PasteTarget() { input::close_paste_target(); }

std::string KEYBUFFER() {
  present_if_due();
  input::drain();
  if (input::pending_keys().empty()) return "";
  KeyEvent key = input::pending_keys().front();
  input::pending_keys().pop_front();
  return key_text(key);
}

std::string key_text(const KeyEvent& key) {
  if (key.ascii != 0) return std::string(1, static_cast<char>(key.ascii));
  if (key.scan != 0) return std::string{'\0', static_cast<char>(key.scan)};
  return "";
}

}  // namespace console
