// Start-up of the main window: the fixed order that brings Corvane into its working state.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>

#include "app/program_title.h"
#include "app/win32/main_dialog.h"
#include "common/path_text.h"
#include "common/win32/directory_dialog.h"
#include "common/win32/file_exists.h"
#include "common/win32/short_path.h"
#include "resource.h"

BOOL CMainDialog::OnInitDialog() {
    // 1. Title.
    SetText(ProgramTitle());

    // 2. Files dropped from the shell.
    ::DragAcceptFiles(m_hWnd, TRUE);

    // 3. The program's folder, without a trailing backslash.
    char module[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, module, sizeof module);
    ProgramFolder = module;
    size_t slash = ProgramFolder.rfind('\\');
    if (slash != std::string::npos) ProgramFolder.erase(slash);
    std::transform(ProgramFolder.begin(), ProgramFolder.end(), ProgramFolder.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    ToShortPath(ProgramFolder);

    // 4. Toolbar. 5. System menu. 6. Window icon.
    CreateToolbar();
    AdjustSystemMenu();
    WindowIcon = ::LoadIconA(ResourceModule(), MAKEINTRESOURCEA(IDI_MAIN));
    Send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(WindowIcon));
    Send(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(WindowIcon));

    // 7. Taskbar icon (added to the notification area at the end).
    TaskbarIcon.Create(IDI_TASKBAR_IDLE, "Corvane", m_hWnd);

    // 8. Settings, before anything reads them.
    LoadSettings();

    // 9. PGP must be known before its environment is derived.
    if (PGPPath.empty() || !FileExists(PGPPath + "pgp.exe")) AskForPgpFolder();

    // 10. PGP's environment.
    RefreshPgpEnvironment();

    // 11. Placement.
    if (RememberPosition) {
        ::SetWindowPos(m_hWnd, AlwaysOnTop ? HWND_TOPMOST : HWND_TOP, TopX, TopY, 0, 0, SWP_NOSIZE);
    } else if (AlwaysOnTop) {
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }

    // 12. Global hot key; a refused registration is not reported.
    if (DefHotVirtual != 0) ::RegisterHotKey(m_hWnd, 1, DefHotModifiers, DefHotVirtual);

    // 13. Current directory: the temporary files of every procedure live here.
    if (!DefaultFolder.empty()) {
        DefaultFolder = WithTrailingBackslash(DefaultFolder);
        ::SetCurrentDirectoryA(DefaultFolder.c_str());
    } else {
        ::SetCurrentDirectoryA(ProgramFolder.c_str());
    }

    // 14. Clipboard watching.
    ClipboardText.clear();
    ClipboardClass = 0;
    NextClipboardViewer = ::SetClipboardViewer(m_hWnd);
    UpdateClipboardAction();

    // 15. Show, unless only the taskbar icon is wanted.
    if (!HideOnStartup) Show(SW_SHOWNORMAL);

    // 16. The workers' events and records.
    CreateWorkerEvents();

    // 17. Run-time flags.
    InCommand = 0;
    PgpRunning = 0;
    ConsoleVisible = 0;
    OutputCaptured = 0;

    // 18. The taskbar icon.
    TaskbarIcon.AddIcon();
    return TRUE;
}

void CMainDialog::CreateWorkerEvents() {
    wipeJob.goEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    wipeJob.idleEvent = ::CreateEventA(nullptr, TRUE, TRUE, nullptr);
    wipeJob.stopEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    wipeJob.exitedEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    wipeJob.Clear();
    WipeThread = nullptr;

    keyServerJob.cancelledEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    keyServerJob.failedEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    keyServerJob.cancelEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    keyServerJob.Clear();
    keyServerJob.mainWindow = m_hWnd;
    KeyServerThread = nullptr;
}

void CMainDialog::CloseWorkerEvents() {
    HANDLE* events[] = {&wipeJob.goEvent, &wipeJob.idleEvent, &wipeJob.stopEvent, &wipeJob.exitedEvent,
                        &keyServerJob.cancelledEvent, &keyServerJob.failedEvent, &keyServerJob.cancelEvent};
    for (HANDLE* e : events) {
        if (*e) ::CloseHandle(*e);
        *e = nullptr;
    }
}
