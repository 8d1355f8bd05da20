// The procedures without a text of their own: emptying the clipboard and generating a key.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "pgp/error_codes.h"
#include "procedures/procedure_code.h"
#include "procedures/win32/procedure_run.h"
#include "ui/clipboard.h"

namespace procedures {

bool EmptyClipboardProcedure(CMainDialog& d) {
    CClipboard clipboard;
    if (!clipboard.Open(d.Handle())) {
        d.ReportError(ERR_CLIPBOARD);
        return true;
    }
    clipboard.Empty();
    return true;
}

bool GenerateKeyProcedure(CMainDialog& d) {
    // PGP asks its questions in its own console, which waits for a key at the end.
    d.CommandLine = "-kg";
    d.RunPgp(RUN_INTERACTIVE, true, false, false);
    return true;
}

}  // namespace procedures
