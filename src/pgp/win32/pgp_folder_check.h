// The check of a folder the user chose as PGP's, with its message box.
#pragma once

#include <windows.h>

#include <string>

// True when the folder holds pgp.exe and is a full path; else says why (owner may be null: the
// box then comes to the front) and returns false. cancelMeans ends the message: ", or Cancel to ...".
bool CheckChosenPgpFolder(HWND owner, const std::string& folder, const char* cancelMeans);
