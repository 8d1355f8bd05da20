// brisolt.exe entry point: started by the system with the uninstall record's key as its argument.
#include <windows.h>
#include <commctrl.h>

#include "uninstall/win32/uninstaller.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    ::InitCommonControls();
    CUninstaller uninstaller;
    uninstaller.Run(commandLine ? commandLine : "");
    return 0;
}
