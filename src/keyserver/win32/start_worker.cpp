// Starting the key-server worker for the job the command has filled in.
#include <windows.h>
#include <process.h>

#include "app/win32/main_dialog.h"
#include "keyserver/win32/key_server_worker.h"

void CMainDialog::StartKeyServerWorker() {
    ::ResetEvent(keyServerJob.cancelledEvent);
    ::ResetEvent(keyServerJob.failedEvent);
    ::ResetEvent(keyServerJob.cancelEvent);
    KeyServerProgress.Destroy();
    KeyServerProgress.CreateFor(&keyServerJob, m_hWnd);
    keyServerJob.progressWindow = KeyServerProgress.Handle();
    keyServerJob.mainWindow = m_hWnd;
    uintptr_t thread = ::_beginthreadex(nullptr, 0, KeyServerWorkerThread, &keyServerJob, 0, nullptr);
    if (!thread) return;  // the job stays marked finished
    ::EnterCriticalSection(&KeyServerLock);
    keyServerJob.finished = false;
    ::LeaveCriticalSection(&KeyServerLock);
    KeyServerThread = reinterpret_cast<HANDLE>(thread);
}
