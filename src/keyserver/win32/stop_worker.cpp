// Stopping the key-server worker: ask it to stop and wait, still answering its messages.
#include <windows.h>

#include "app/win32/main_dialog.h"

namespace {

// The worker's own windows (the download question, its message boxes) are answered as "No" and
// "OK", so that a stop never waits for a person.
BOOL CALLBACK AnswerWorkerWindow(HWND window, LPARAM) {
    char cls[16] = {};
    if (::IsWindowVisible(window) && ::GetClassNameA(window, cls, sizeof cls) && lstrcmpA(cls, "#32770") == 0)
        ::PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
}

void ForgetThread(HANDLE& thread) {
    if (thread) ::CloseHandle(thread);
    thread = nullptr;
}

}  // namespace

void CMainDialog::StopKeyServerWorker() {
    ::EnterCriticalSection(&KeyServerLock);
    bool finished = keyServerJob.finished;
    ::LeaveCriticalSection(&KeyServerLock);
    if (finished) ForgetThread(KeyServerThread);
    if (!KeyServerThread) return;
    if (::WaitForSingleObject(KeyServerThread, 0) == WAIT_TIMEOUT) {
        KeyServerProgress.ShowCanceling();
        CProgressDialog::RequestStop(keyServerJob);
        ::EnumThreadWindows(::GetThreadId(KeyServerThread), AnswerWorkerWindow, 0);
        // The stop may come from inside the handling of a message the worker sent: the network
        // error box runs a message loop in which Corvane can be closed or a command given. The
        // worker waits for that answer, so it is given now, or the worker could never end.
        if (::InSendMessage()) ::ReplyMessage(1);
        // The worker sends its messages to this thread: handle them while waiting. The wait is
        // for the thread's end, not only for its acknowledgement, because the job it uses lives in
        // this window.
        HANDLE thread = KeyServerThread;
        while (::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        ::ResetEvent(keyServerJob.cancelledEvent);
    }
    ForgetThread(KeyServerThread);
    ::EnterCriticalSection(&KeyServerLock);
    keyServerJob.finished = true;
    ::LeaveCriticalSection(&KeyServerLock);
    KeyServerProgress.Destroy();
}
