// The Photo menu's commands in the desktop program: the command group the main window consults,
// with the photo dialogs answering the core's photo commands and picture imports.
#pragma once

#include "qt/command_groups.h"

class RedoReminder;

// The reminder shown after the last conversion, while it exists (it may be hidden).
RedoReminder* ActiveRedoReminder();
