// Commands that open windows or start workers rather than procedures.
#include "app/win32/main_dialog.h"
#include "resource.h"

void CMainDialog::OnOtherCommand(WORD id) {
    switch (id) {
    default:
        break;  // not a command of this window
    }
}
