// Pieces of PGP's command line that come from the user or the key rings: they must stay inside
// their quotes on the batch line.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "pgp/batch_file.h"
#include "pgp/win32/batch_refusal.h"
#include "procedures/clipboard_command_lines.h"
#include "procedures/win32/procedure_run.h"

namespace procedures {

bool UserIdsPiece(CMainDialog& d, const std::string& ids, std::string& out) {
    std::string refused;
    if (UserIdsForBatch(ids, out, &refused)) return true;
    ShowBatchRefusal(d.Handle(), refused);
    return false;
}

bool QuotedPiece(CMainDialog& d, const std::string& text, std::string& out) {
    if (QuoteArgumentForBatch(text, out)) return true;
    ShowBatchRefusal(d.Handle(), text);
    return false;
}

bool QuotedValue(CMainDialog& d, const std::string& text, std::string& out) {
    if (QuoteForBatch(text, out)) return true;
    ShowBatchRefusal(d.Handle(), text);
    return false;
}

bool LineFits(CMainDialog& d, int kind, const std::string& commandLine) {
    std::string program = PgpProgramText(d.PGPPath);
    if (program.empty() || FitsBatchLine(program, commandLine)) return true;  // RunPgp names a missing folder
    RunPlan longest;
    longest.captured = true;
    ShowStopMessage(d.Handle(), BatchLineTooLongMessage(BuildPgpLine(program, commandLine, longest).size(), kind));
    return false;
}

}  // namespace procedures
