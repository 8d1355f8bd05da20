/*
 * Turns a numbered failure into a caption and text and shows them in a message box, or hands them
 * to the hook when one is set. The system error comes from the calling thread's last error, so a
 * caller reports before another API call can change it.
 */
#include "pgp/win32/error_reporter.h"

#include <windows.h>

#include "pgp/error_codes.h"

CErrorReporter::MessageHook CErrorReporter::messageHook = nullptr;

void CErrorReporter::ReportError(int code, const std::string& detail) {
    ReportError(code, detail, std::string());
}

void CErrorReporter::ReportError(int code, const std::string& detail, const std::string& cause) {
    DWORD systemError = ::GetLastError();  // before anything else can change it
    ErrorMessage message;
    // When formatting returns false nothing is shown, not even the cause.
    if (!FormatErrorMessage(code, detail, systemError, message)) return;
    if (!cause.empty()) message.text = cause + "\n\n" + message.text;
    if (messageHook) {
        messageHook(message.text, message.caption);
        return;
    }
    ::MessageBoxA(nullptr, message.text.c_str(), message.caption.c_str(),
                  MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
}

std::string SystemErrorText(unsigned long systemError) {
    char text[256] = {};
    // Without IGNORE_INSERTS a system text holding %1 would look for arguments that are not passed
    // here.
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               systemError, 0, text, sizeof text - 1, nullptr);
    // A failed lookup gives n = 0 and so an empty description.
    std::string description(text, n);
    while (!description.empty() && (description.back() == '\n' || description.back() == '\r' ||
                                    description.back() == ' '))
        description.pop_back();
    if (description.size() > 255) description.resize(255);
    return description;
}

std::string FileErrorDetail(unsigned long systemError, int tag) {
    return SystemErrorText(systemError) + "\nE" + std::to_string(tag);
}
