// Shutdown of the main window, in the fixed order that releases what start-up acquired.
#include "app/win32/main_dialog.h"

void CMainDialog::OnDestroy() {
    // 1. Forget the pass phrase (its bytes are overwritten first).
    ClearPassPhraseMemory();
    // Decrypted text still on the clipboard goes with it.
    ClearDecryptedText(true);
    // 2. Workers: the wipe worker first, then the key-server worker.
    StopWipe();
    StopKeyServerWorker();
    // 3. Their events.
    CloseWorkerEvents();
    // 4. Hot key.
    if (DefHotVirtual != 0) ::UnregisterHotKey(m_hWnd, 1);
    // 5. Clipboard viewer chain.
    ::ChangeClipboardChain(m_hWnd, NextClipboardViewer);
    NextClipboardViewer = nullptr;
    // 6. Settings (or their erasure).
    SaveSettings();
    // 7. Taskbar icon.
    TaskbarIcon.RemoveIcon();
    // 8. The message loop ends after the window is gone.
    ::PostQuitMessage(0);
}
