// The "Options..." command: the sheet edits a copy of the settings, which comes back on OK.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "settings/win32/options_sheet.h"

bool RunOptionsSheet(HWND owner, SettingsRecord& settings) {
    // The sheet's pages come with the options sheet itself; until then the sheet is cancelled.
    (void)owner;
    (void)settings;
    return false;
}

void CMainDialog::ShowOptions() {
    SettingsRecord edited = *this;

    // The sheet's hot key control must be able to take the current combination, and the sheet
    // must not hide behind a topmost main window.
    if (DefHotVirtual != 0) ::UnregisterHotKey(m_hWnd, 1);
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    if (RunOptionsSheet(m_hWnd, edited)) {
        static_cast<SettingsRecord&>(*this) = edited;
        DefaultUserAvailable = DefaultUserID.empty() ? 0 : 1;
        if (!SavePassPhrase) ForgetPassPhrase();
        if (!DefaultFolder.empty()) ::SetCurrentDirectoryA(DefaultFolder.c_str());
        RefreshPgpEnvironment();
        UpdateClipboardAction();
        SaveSettings();   // at once; with saving turned off this erases the stored settings
    }

    ::SetWindowPos(m_hWnd, AlwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (DefHotVirtual != 0) ::RegisterHotKey(m_hWnd, 1, DefHotModifiers, DefHotVirtual);
    ReadClipboard();
}
