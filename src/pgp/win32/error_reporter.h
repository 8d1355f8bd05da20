// Shows Corvane's numbered failure messages (no owner window, so workers may use it too).
#pragma once

#include <string>

class CErrorReporter {
public:
    virtual ~CErrorReporter() {}
    virtual void ReportError(int code, const std::string& detail = std::string());
};

// The system's text for a file error, at most 255 characters, formatted as "%s\nE<tag>".
std::string FileErrorDetail(unsigned long systemError, int tag);
