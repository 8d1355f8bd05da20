// Setup.exe entry point: the confirmation, then the install dialog.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "common/uninstall_record.h"
#include "setup/win32/install_dialog.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The progress bar's class must be registered before the dialog that contains one is created.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    std::string question = std::string("This will install ") + product::kName + " " + product::kVersion +
                           " to your system.\nDo you want to continue?";
    // No window exists yet, so the question has no owner and asks for the foreground itself.
    // Declining and finishing both exit with 0, so the exit code doesn't tell them apart.
    if (::MessageBoxA(nullptr, question.c_str(), "Setup", MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) != IDYES)
        return 0;
    CInstallDialog dialog;
    dialog.DoModal();
    return 0;
}
