#include "app/win32/main_dialog.h"

#include "resource.h"

namespace {
CMainDialog* g_mainDialog = nullptr;
}

CMainDialog* MainDialog() { return g_mainDialog; }

CMainDialog::CMainDialog() : CDialog(IDD_MAIN, nullptr) {
    ::InitializeCriticalSection(&KeyServerLock);
    keyServerJob.lock = &KeyServerLock;
}

CMainDialog::~CMainDialog() {
    ::DeleteCriticalSection(&KeyServerLock);
    if (g_mainDialog == this) g_mainDialog = nullptr;
}

bool CMainDialog::Create() {
    g_mainDialog = this;
    if (!CreateModeless()) {
        g_mainDialog = nullptr;
        return false;
    }
    return true;
}

// No member may be used after this call.
void CMainDialog::OnFinalRelease() {
    // The window is gone: the object goes with it.
    delete this;
}

void CMainDialog::ReportError(int code, const std::string& detail) {
    DWORD systemError = ::GetLastError();
    // A console the user closed is a cancel, not a failure.
    if (ToldConsoleClosed()) return;
    // The first message after a failed run leads with why it failed.
    std::string cause = LastRunCauseSentence();
    LastRunCause = RunCause::None;
    ::SetLastError(systemError);
    ErrorReporter.ReportError(code, detail, cause);
}
