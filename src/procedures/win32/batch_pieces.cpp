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
    if (UserIdsForBatch(ids, out)) return true;
    ShowBatchRefusal(d.Handle(), ids);
    return false;
}

bool QuotedPiece(CMainDialog& d, const std::string& text, std::string& out) {
    if (QuoteForBatch(text, out)) return true;
    ShowBatchRefusal(d.Handle(), text);
    return false;
}

}  // namespace procedures
