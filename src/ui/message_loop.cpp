/*
 * Handles the messages of the calling thread, one at a time or while waiting for a handle. Each
 * message passes the hook, then the keyboard navigation of the dialog it belongs to, and is
 * dispatched if neither consumed it. WaitHandlingMessages sends what it takes from the queue down
 * the same path, so the hook in g_hook also works during a wait.
 */
#include "ui/message_loop.h"

namespace ui {

namespace {

PreTranslateHook g_hook = nullptr;

bool IsDialogWindow(HWND window) {
    // "#32770" is the system's class name for dialogs; a longer name is cut to 15 characters and
    // cannot match it.
    char cls[16] = {};
    return window && ::GetClassNameA(window, cls, sizeof cls) && lstrcmpA(cls, "#32770") == 0;
}

}  // namespace

void SetPreTranslateHook(PreTranslateHook hook) { g_hook = hook; }

void HandleQueuedMessage(MSG& msg) {
    if (g_hook && g_hook(&msg)) return;
    // Modeless dialogs (the main window among them) need their keyboard navigation.
    HWND top = msg.hwnd;
    while (top && (::GetWindowLongA(top, GWL_STYLE) & WS_CHILD)) top = ::GetParent(top);
    // A thread message has a null hwnd, so top is null and the message goes on to dispatch.
    if (IsDialogWindow(top) && ::IsDialogMessageA(top, &msg)) return;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
}

bool WaitHandlingMessages(HANDLE handle, DWORD timeoutMs) {
    DWORD start = ::GetTickCount();
    bool quit = false;
    WPARAM quitCode = 0;
    bool signalled = false;
    for (;;) {
        DWORD left = INFINITE;
        if (timeoutMs != INFINITE) {
            // The unsigned subtraction stays right when the tick count wraps: start 0xFFFFFFF0 and
            // now 0x10 give 0x20, so with a limit of 100 ms there are 68 left.
            DWORD waited = ::GetTickCount() - start;
            left = waited >= timeoutMs ? 0 : timeoutMs - waited;
        }
        // After a WM_QUIT only the handle is waited for: the program is ending.
        DWORD wait = quit ? ::WaitForSingleObject(handle, left)
                          : ::MsgWaitForMultipleObjects(1, &handle, FALSE, left, QS_ALLINPUT);
        if (wait == WAIT_OBJECT_0) {
            signalled = true;
            break;
        }
        if (wait != WAIT_OBJECT_0 + 1) break;  // time-out or failure
        MSG msg;
        // The queue is emptied before the next wait, because MsgWaitForMultipleObjects wakes for
        // new input and not for messages already seen in the queue.
        while (!quit && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = msg.wParam;
                break;
            }
            HandleQueuedMessage(msg);
        }
        if (!quit && ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) {
            signalled = true;
            break;
        }
    }
    // Posted after the loop, since inside it the PeekMessageA above would take the WM_QUIT again;
    // the outer message loop needs it to end.
    if (quit) ::PostQuitMessage(static_cast<int>(quitCode));
    return signalled;
}

}  // namespace ui
