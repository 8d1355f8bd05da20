// The system's folder browser.
#pragma once

#include <windows.h>

#include <string>

class CDirectoryDialog {
public:
    HWND owner = nullptr;   // disabled while the browser is open

    // True when the user chose a folder; on cancel the result is left as it was.
    bool Browse(std::string& result, const std::string& prompt);
};
