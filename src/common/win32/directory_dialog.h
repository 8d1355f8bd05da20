// The system's folder browser.
#pragma once

#include <string>

class CDirectoryDialog {
public:
    // True when the user chose a folder; on cancel the result is left as it was.
    bool Browse(std::string& result, const std::string& prompt);
};
