// Pieces of PGP's command line that come from the user or the key rings: they must stay inside
// their quotes on the batch line.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "pgp/batch_file.h"
#include "pgp/error_codes.h"
#include "pgp/win32/error_reporter.h"
#include "procedures/clipboard_command_lines.h"
#include "procedures/win32/procedure_run.h"

namespace procedures {

void ShowStopMessage(CMainDialog& d, const std::string& message) {
    if (CErrorReporter::messageHook) {
        CErrorReporter::messageHook(message, kErrorCaption);
        return;
    }
    ::MessageBoxA(d.Handle(), message.c_str(), kErrorCaption, MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
}

namespace {

void ShowRefusal(CMainDialog& d, const std::string& text) { ShowStopMessage(d, BatchRefusalMessage(text)); }

}  // namespace

bool UserIdsPiece(CMainDialog& d, const std::string& ids, std::string& out) {
    if (UserIdsForBatch(ids, out)) return true;
    ShowRefusal(d, ids);
    return false;
}

bool QuotedPiece(CMainDialog& d, const std::string& text, std::string& out) {
    if (QuoteForBatch(text, out)) return true;
    ShowRefusal(d, text);
    return false;
}

}  // namespace procedures
