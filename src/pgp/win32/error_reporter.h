// Shows Corvane's numbered failure messages (no owner window, so workers may use it too).
#pragma once

#include <string>

class CErrorReporter {
public:
    virtual ~CErrorReporter() {}
    virtual void ReportError(int code, const std::string& detail = std::string());
    // The same message led by one sentence that says why it happened (nothing added when empty).
    void ReportError(int code, const std::string& detail, const std::string& cause);

    // Tests capture the messages here instead of blocking in a message box; null (the default)
    // shows the real message box.
    using MessageHook = void (*)(const std::string& text, const std::string& caption);
    static MessageHook messageHook;
};

// The system's text for an error number, at most 255 characters, without its line end.
std::string SystemErrorText(unsigned long systemError);
// The system's text for a file error, formatted as "%s\nE<tag>".
std::string FileErrorDetail(unsigned long systemError, int tag);
