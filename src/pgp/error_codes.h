// Corvane's own numbered failure messages.
#pragma once

#include <string>

enum ErrorCode {
    ERR_NO_USER_ID = 100,
    ERR_NO_CLIPBOARD_TEXT = 101,
    ERR_NO_ENCRYPTED_TEXT = 102,
    ERR_FILE_OPEN = 103,
    ERR_FILE_DELETE = 104,
    ERR_FILE_READ = 105,
    ERR_FILE_WRITE = 106,
    ERR_EXECUTE = 107,
    ERR_QUIET = 108,
    ERR_MEMORY = 109,
    ERR_CLIPBOARD = 110,
    ERR_PGP_CONFIG = 111,
};

struct ErrorMessage {
    std::string text;
    std::string caption;
};

// The message box for a code, its detail and the caller's last system error number.
// Returns false when the code shows nothing (108 and codes outside the table).
bool FormatErrorMessage(int code, const std::string& detail, unsigned long systemError, ErrorMessage& out);

// Caption for messages shown directly rather than through a code.
extern const char kErrorCaption[];   // "Corvane Error"
