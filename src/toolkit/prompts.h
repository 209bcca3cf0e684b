#pragma once
// The prompts the jobs share: the stop check, the prompted line input and the
// continue prompt. Each can abandon the running job and enter the main menu.

#include <string_view>

#include "state/shared_state.h"

namespace toolkit {

// The hint " Press `ESC' to STOP Current Process " on row 21 and a look at the keys
// without waiting: Esc or a right click waiting leaves for the main menu.
void CHECKSTOP(state::SharedState& s);

// Writes the prompt text (if any) at the cursor, then edits the initial text right
// after it until Enter; the stripped result text goes into the state. Esc leaves for
// the main menu; any other ending key beeps and edits again from the initial text.
void ASKLINE(state::SharedState& s);

// ASKLINE that also ends on extra_key (a key text as the line editor gives it, "" for
// none): true when that key ended it, false on Enter.
bool ASKLINE_OR(state::SharedState& s, std::string_view extra_key);

// ASKLINE without a prompt: clears the prompt text first.
void ASKLINE_NOPROMPT(state::SharedState& s);

// "Press any KEY to Continue or ESC to Exit" on a new line at column 20; returns on
// any key or click, Esc or a right click leaves for the main menu.
void ANYKEY(state::SharedState& s);

}  // namespace toolkit
