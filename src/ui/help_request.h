// F1 in a dialog or a property page: the window asks the program for the help of its kind,
// named by a help number (the dialog's template number unless the dialog was given another).
#pragma once

#include <windows.h>

using HelpRequestHandler = void (*)(HWND window, UINT helpId);

// The program's handler; without one a request does nothing.
void SetHelpRequestHandler(HelpRequestHandler handler);
// False when no handler has been set (the message then takes its default way).
bool RequestHelp(HWND window, UINT helpId);
