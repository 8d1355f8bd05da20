// Commands that open windows or start workers rather than procedures.
#include "app/win32/main_dialog.h"
#include "resource.h"

void CMainDialog::OnOtherCommand(WORD id) {
    switch (id) {
    case ID_PUBLIC_KEY_RING:
        ShowKeyRingWindow(true);
        break;
    case ID_PRIVATE_KEY_RING:
        ShowKeyRingWindow(false);
        break;
    default:
        break;  // not a command of this window
    }
}
