// The "Options..." command: the sheet edits a copy of the settings, which comes back on OK.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "settings/win32/options_sheet.h"

void CMainDialog::ShowOptions() {
    SettingsRecord edited = *this;
    const uint32_t oldModifiers = DefHotModifiers, oldVirtual = DefHotVirtual;

    // The sheet's hot key control must be able to take the current combination, and the sheet
    // must not hide behind a topmost main window.
    if (DefHotVirtual != 0) ::UnregisterHotKey(m_hWnd, 1);
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    if (RunOptionsSheet(m_hWnd, edited)) {
        static_cast<SettingsRecord&>(*this) = edited;
        DefaultUserAvailable = DefaultUserID.empty() ? 0 : 1;
        if (!SavePassPhrase) ForgetPassPhrase();
        // Temporary files follow the folder in use; without a default folder that is the program's.
        ::SetCurrentDirectoryA(DefaultFolder.empty() ? ProgramFolder.c_str() : DefaultFolder.c_str());
        RefreshPgpEnvironment();
        SaveSettings();   // at once; with saving turned off this erases the stored settings
    }

    ::SetWindowPos(m_hWnd, AlwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (DefHotVirtual != 0 && !::RegisterHotKey(m_hWnd, 1, DefHotModifiers, DefHotVirtual) &&
        (DefHotVirtual != oldVirtual || DefHotModifiers != oldModifiers)) {
        // A key the user has just chosen must not fail silently.
        ::MessageBoxA(m_hWnd, "The hot key is already in use by another program.\n"
                              "Please choose another one on the page \"Other\" of the options.",
                      "Corvane", MB_OK | MB_ICONEXCLAMATION);
    }
    // The action follows the class as the new settings give it (IgnoreSignatures, IgnoreKeys), not
    // the one read before; a failed read has been reported once already.
    if (ReadClipboard())
        UpdateClipboardAction();
    else
        SetClipboardActionFromClass();
}
