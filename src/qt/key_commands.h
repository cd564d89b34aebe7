// The key commands (qt/key_commands.cpp) beyond their command group.
#pragma once

// Forgets the dialogs' previous choices (order, symbol mode, palette source); a new session or a
// test starts from the defaults.
void ResetKeyCommandChoices();
