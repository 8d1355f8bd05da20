#include "app/win32/main_app.h"

#include <commctrl.h>

#include <new>

#include "app/win32/main_dialog.h"
#include "pgp/error_codes.h"
#include "ui/message_loop.h"

const char kSingleInstanceMutexName[] = "Corvane.{7B2C5E90-3F14-12c7-B6D9-E2A05C1F8B37}";

bool CMainApp::InitInstance() {
    m_mutex = ::CreateMutexA(nullptr, TRUE, kSingleInstanceMutexName);
    if (m_mutex && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        // Another Corvane runs in this session: end silently, passing it nothing.
        ::CloseHandle(m_mutex);
        m_mutex = nullptr;
        return false;
    }

    WSADATA wsa;
    if (::WSAStartup(MAKEWORD(1, 1), &wsa) != 0) {
        ::MessageBoxA(nullptr, "Failed to initialize Winsock.", kErrorCaption, MB_OK | MB_ICONSTOP);
        return false;
    }

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES |
                                                          ICC_HOTKEY_CLASS | ICC_PROGRESS_CLASS | ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&controls);

    CMainDialog::InstallDialogHelp();
    CMainDialog* dialog = new (std::nothrow) CMainDialog();
    if (!dialog) return false;
    if (!dialog->Create()) {
        delete dialog;
        return false;
    }
    return true;
}

namespace {

bool MainWindowPreTranslate(MSG* msg) {
    CMainDialog* main = MainDialog();
    // The dialog can already be gone while messages are still queued, hence the null check.
    return main && main->PreTranslateMessage(msg);
}

}  // namespace

int CMainApp::Run() {
    ui::SetPreTranslateHook(MainWindowPreTranslate);
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) ui::HandleQueuedMessage(msg);
    // The exit code is the one given to PostQuitMessage.
    return static_cast<int>(msg.wParam);
}

int CMainApp::ExitInstance() {
    if (m_mutex) {
        ::ReleaseMutex(m_mutex);
        ::CloseHandle(m_mutex);
        m_mutex = nullptr;
    }
    ::WSACleanup();
    return 0;
}
