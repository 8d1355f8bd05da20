// Decrypted text leaves the clipboard after the time the options give, and when Corvane ends,
// unless the clipboard has changed since Corvane put it there.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "pgp/secret_text.h"
#include "ui/clipboard.h"

namespace {

// Another program holding the clipboard open gets this long before the next try.
const UINT kRetryMs = 1000;

}  // namespace

void CMainDialog::HoldDecryptedText(const std::string& text) {
    if (!ClearDecryptedClipboard) return;
    DecryptedOnClipboard.Hold(text, static_cast<uint32_t>(::GetClipboardSequenceNumber()));
    ::SetTimer(m_hWnd, kClearClipboardTimer, EffectiveClearSeconds(ClearClipboardSeconds) * 1000u, nullptr);
}

void CMainDialog::ClearDecryptedText(bool ending) {
    ::KillTimer(m_hWnd, kClearClipboardTimer);
    if (!DecryptedOnClipboard.Held()) return;
    CClipboard clipboard;
    if (!clipboard.Open(m_hWnd)) {
        if (!ending) ::SetTimer(m_hWnd, kClearClipboardTimer, kRetryMs, nullptr);
        else DecryptedOnClipboard.Forget();
        return;
    }
    std::string current;
    bool read = clipboard.GetText(current);
    if (read && DecryptedOnClipboard.IsStillOurs(current, static_cast<uint32_t>(::GetClipboardSequenceNumber())))
        clipboard.Empty();
    clipboard.Close();
    ZeroText(current);
    DecryptedOnClipboard.Forget();
}
