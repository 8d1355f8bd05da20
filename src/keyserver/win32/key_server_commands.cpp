// Retrieving a key from the key server: the busy question, the job, the worker; the key it
// brings is added by PGP.
#include <windows.h>

#include "app/win32/main_dialog.h"

bool CMainDialog::KeyServerBusy() {
    ::EnterCriticalSection(&KeyServerLock);
    bool finished = keyServerJob.finished;
    ::LeaveCriticalSection(&KeyServerLock);
    if (finished && KeyServerThread) {
        ::CloseHandle(KeyServerThread);
        KeyServerThread = nullptr;
    }
    if (!KeyServerThread) return false;
    if (::MessageBoxA(m_hWnd, "Key server thread is already running.\nDo you want to stop it?", "Corvane",
                      MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) == IDYES) {
        StopKeyServerWorker();
        ::MessageBoxA(m_hWnd, "Key server thread terminated\nby user.", "Corvane",
                      MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
    }
    return true;
}

void CMainDialog::RetrieveKey(const std::string& search) {
    if (KeyServerBusy()) return;
    KeyServerJob& job = keyServerJob;
    job.pathTemplate = KeyServerExtract;
    job.listingTemplate = KeyServerInfo;
    job.formField.clear();
    job.port = static_cast<int>(KeyServerPort);
    job.listingFirst = KeyInfoFirst != 0;
    job.text.clear();
    job.mainWindow = m_hWnd;
    job.sending = false;
    job.host = KeyServer;
    job.search = search;
    lstrcpynA(job.title, "Retrieving key...", sizeof job.title);
    job.detail[0] = 0;
    StartKeyServerWorker();
}

void CMainDialog::OnKeyRetrieved(bool held) {
    if (held && !KeyHeld) return;  // taken up already
    std::string text = held ? HeldKeyText : keyServerJob.text;
    if (held) {
        KeyHeld = false;
        HeldKeyText.clear();
    }
    // A procedure in progress owns m.tmp (perhaps behind its pass phrase dialog): the key waits
    // until it has ended.
    if (Busy()) {
        HeldKeyText = text;
        KeyHeld = true;
        return;
    }
    AddKeyFromText(text, false);
    TakeUpHeldWork();
}
