// How a file procedure ended is told beside the taskbar icon, without a window to close.
#include "app/win32/main_dialog.h"

void CMainDialog::NotifyDone(const std::string& text, bool warning) {
    TaskbarIcon.ShowBalloon(warning ? "Corvane: nothing written" : "Corvane", text, warning);
}
