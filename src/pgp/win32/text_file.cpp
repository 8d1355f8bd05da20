/*
 * Writes a text to disk byte for byte and passes each failure to the caller's reporter, so a
 * caller needs only the boolean to decide whether to go on. The two functions meet in the file
 * attributes: a file hidden by HideFile can be written again and stays hidden, since the write
 * reads the existing attributes first and asks for them anew. The handle is opened without sharing
 * and closed before the function returns.
 */
#include "pgp/win32/text_file.h"

#include <windows.h>

#include "pgp/error_codes.h"
#include "pgp/win32/error_reporter.h"

bool WriteTextFileReported(const std::string& path, const std::string& nameForMessages,
                           const std::string& text, CErrorReporter& reporter) {
    // Truncating a hidden or system file is refused unless those attributes are asked for again;
    // a temporary file left hidden by an earlier run must still be reusable.
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    DWORD existing = ::GetFileAttributesA(path.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && !(existing & FILE_ATTRIBUTE_DIRECTORY))
        attributes = existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    // Zero means the file exists but is neither hidden nor system.
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reporter.ReportError(ERR_FILE_OPEN, nameForMessages);
        return false;
    }
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        // WriteFile takes a 32-bit count, so a longer text goes out in pieces of at most 256 MiB.
        // An empty text skips the loop and leaves an empty file.
        DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0) {
            // Fetched before CloseHandle, which may change the thread's last error.
            DWORD error = ::GetLastError();
            ::CloseHandle(file);
            reporter.ReportError(ERR_FILE_WRITE, FileErrorDetail(error, 1));
            return false;
        }
        data += written;
        left -= written;
    }
    // A failed close counts as a failed write.
    if (!::CloseHandle(file)) {
        reporter.ReportError(ERR_FILE_WRITE, FileErrorDetail(::GetLastError(), 1));
        return false;
    }
    return true;
}

void HideFile(const std::string& path) {
    if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
}
