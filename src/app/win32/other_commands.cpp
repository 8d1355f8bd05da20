// Commands that open windows or start workers rather than procedures.
#include "app/win32/about_dialog.h"
#include "app/win32/main_dialog.h"
#include "app/win32/text_input_dialog.h"
#include "resource.h"

void CMainDialog::OnOtherCommand(WORD id) {
    // File commands are sorted out first; the switch below handles only the remaining ids.
    if (IsFileCommand(id)) {
        RunFileCommand(id);
        return;
    }
    switch (id) {
    case ID_ABOUT: {
        CAboutDialog about(m_hWnd);
        about.DoModal();
        break;
    }
    case ID_KEY_RETRIEVE: {
        CTextInputDialog prompt(m_hWnd);
        prompt.caption = "Retrieve key from server";
        prompt.label = "Key ID or e-mail address";
        // Cancelling leaves Recipients as it was; OK replaces it with the entered text, which then
        // drives the retrieval.
        if (prompt.DoModal() == IDOK) {
            Recipients = prompt.text;
            StartKeyRetrieval(Recipients);
        }
        break;
    }
    case ID_KEY_SEND:
        SendKey();
        break;
    case ID_PUBLIC_KEY_RING:
        // Both key rings share one window routine, and the flag selects the public ring (true) or
        // the private one (false).
        ShowKeyRingWindow(true);
        break;
    case ID_PRIVATE_KEY_RING:
        ShowKeyRingWindow(false);
        break;
    default:
        break;  // not a command of this window
    }
}
