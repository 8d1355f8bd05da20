/*
 * Shows refusals through ShowStopMessage, which hands the text to the message hook when one is set
 * and otherwise blocks in a message box. IsForeignFile judges a path by its file attributes alone.
 */
#include "pgp/win32/batch_refusal.h"

#include "pgp/batch_file.h"
#include "pgp/error_codes.h"
#include "pgp/win32/error_reporter.h"

void ShowBatchRefusal(HWND owner, const std::string& text) { ShowStopMessage(owner, BatchRefusalMessage(text)); }

void ShowStopMessage(HWND owner, const std::string& message) {
    if (CErrorReporter::messageHook) {
        CErrorReporter::messageHook(message, kErrorCaption);
        return;
    }
    ::MessageBoxA(owner, message.c_str(), kErrorCaption, MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
}

bool IsForeignFile(const std::string& path) {
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    // A path whose attributes cannot be read, as when nothing exists there, counts as free.
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    // A visible file gives true, a hidden one false, and a folder true even when hidden.
    return !(attributes & FILE_ATTRIBUTE_HIDDEN) || (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void ShowForeignFileRefusal(HWND owner, const std::string& path) {
    char full[MAX_PATH] = {};
    DWORD n = ::GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // When the buffer is too small the call returns the size needed, so the path is then shown as
    // given.
    std::string shown = n > 0 && n < sizeof full ? std::string(full, n) : path;
    ShowStopMessage(owner, "This file is not one of Corvane's temporary files:\n" + shown +
                               "\nCorvane needs its name. Move or rename the file, then try again.");
}
