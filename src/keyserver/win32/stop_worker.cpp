// Stopping the key-server worker: ask it to stop and wait, still answering its messages.
#include <windows.h>

#include "app/win32/main_dialog.h"

void CMainDialog::StopKeyServerWorker() {
    ::EnterCriticalSection(&KeyServerLock);
    bool running = !keyServerJob.finished && KeyServerThread;
    ::LeaveCriticalSection(&KeyServerLock);
    if (running) {
        ::SetEvent(keyServerJob.cancelEvent);
        HANDLE thread = KeyServerThread;
        // The worker sends window messages to this thread, so keep handling them while waiting.
        while (::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        }
    }
    if (KeyServerThread) {
        ::CloseHandle(KeyServerThread);
        KeyServerThread = nullptr;
    }
}
