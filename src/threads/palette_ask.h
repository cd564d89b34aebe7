// The palette questions asked as a line of text where no dialog is installed (the command-line
// program, tests). An answer that cannot be used is asked again, at most three times.
#pragma once

#include <string>
#include <vector>

#include "platform/ui.h"
#include "threads/palette.h"

// Source 21–25, then for 21 and 22 an optional brand code and type code ("22 2 1").
bool AskNewPalText(HWND owner, NewPalChoice* choice);
// Source 1–3, for 2 an optional brand code and type code, then any of the letters U, M and S for
// the options ("2 2 1 M").
bool AskOpenPalText(HWND owner, OpenPalChoice* choice);

// Words separated by blanks or commas.
std::vector<std::string> SplitAnswer(const std::string& answer);
// A whole word as a number from 0 to 999; -1 otherwise.
int AnswerNumber(const std::string& word);
