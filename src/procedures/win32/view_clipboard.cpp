// Showing the clipboard: the system's clipboard viewer, or Corvane's own editor.
#include <windows.h>
#include <shellapi.h>

#include "app/win32/clipboard_editor.h"
#include "app/win32/main_dialog.h"
#include "procedures/win32/procedure_run.h"

namespace procedures {

bool ViewClipboardProcedure(CMainDialog& d) {
    if (d.UseClipboardViewer) {
        // A system without the viewer simply shows nothing.
        ::ShellExecuteA(d.Handle(), nullptr, "CLIPBRD.EXE", nullptr, "", SW_SHOWNORMAL);
        return true;
    }
    CClipboardEditor editor(d.Handle());
    editor.DoModal();
    return true;
}

}  // namespace procedures
