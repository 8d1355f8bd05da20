// Refusals before a run: a text that cannot be put on PGP's command line safely, and a file of
// one of the fixed temporary names that is the user's own.
#pragma once

#include <windows.h>

#include <string>

// Shows BatchRefusalMessage(text) with the caption "Corvane Error", owned by owner (or through
// the tests' message hook).
void ShowBatchRefusal(HWND owner, const std::string& text);
// A message box "Corvane Error" with the stop icon, brought to the foreground (or the tests' hook).
void ShowStopMessage(HWND owner, const std::string& message);

// Corvane hides its temporary files: a visible file of one of their names, or a folder, is the
// user's own and must not be overwritten.
bool IsForeignFile(const std::string& path);
// Names the file (its full path) and asks the user to move it; caption "Corvane Error".
void ShowForeignFileRefusal(HWND owner, const std::string& path);
