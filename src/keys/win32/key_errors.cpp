/*
 * Sends a failure to the main dialog when one exists, otherwise to a reporter made for that call.
 */
#include "keys/win32/key_errors.h"

#include "app/win32/main_dialog.h"
#include "pgp/win32/error_reporter.h"

void ReportKeyError(int code, const std::string& detail) {
    if (CMainDialog* main = MainDialog()) {
        main->ReportError(code, detail);
        return;
    }
    CErrorReporter reporter;
    reporter.ReportError(code, detail);
}
