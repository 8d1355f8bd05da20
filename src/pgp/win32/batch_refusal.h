// The message for a text that cannot be put on PGP's command line safely.
#pragma once

#include <windows.h>

#include <string>

// Shows BatchRefusalMessage(text) with the caption "Corvane Error", owned by owner (or through
// the tests' message hook).
void ShowBatchRefusal(HWND owner, const std::string& text);
// A message box "Corvane Error" with the stop icon, brought to the foreground (or the tests' hook).
void ShowStopMessage(HWND owner, const std::string& message);
