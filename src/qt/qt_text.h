// Texts for the widgets: the core's UTF-8 strings, strings of the language library, commands'
// menu texts as window titles; and the parent a dialog of the core's owner handle opens over.
#pragma once

#include <QString>

#include <string>

#include "platform/ui.h"

class QWidget;

QString ToQString(const std::string& s);
// String `id` of the language library.
QString LoadQString(unsigned id);
// A command's menu text as a title: no shortcut, no trailing dots; the program's name when the
// command has no text.
QString CommandTitle(unsigned command);
// The widget behind an owner handle, else the active window.
QWidget* DialogParent(HWND owner);
