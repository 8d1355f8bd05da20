// Corvane.exe entry point.


#include "app/win32/main_app.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    CMainApp app;
    // ExitInstance runs after a failed start too, so it must cope with partial initialisation.
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 0;
    }
    int code = app.Run();
    app.ExitInstance();
    return code;
}
