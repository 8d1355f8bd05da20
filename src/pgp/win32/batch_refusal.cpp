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
