// How a procedure ended is told beside the taskbar icon, without a window to close.
#include "app/win32/main_dialog.h"

void CMainDialog::NotifyDone(const std::string& text, bool warning) {
    // The user may have turned the notices off on the options sheet.
    if (ShowNotices && TaskbarIcon.ShowBalloon(warning ? "Corvane: nothing written" : "Corvane", text, warning)) return;
    // That nothing was written must not go unsaid where no balloon is shown; what was written
    // is there to see.
    if (warning) ShowResults(text, "Nothing written", false, false);
}
