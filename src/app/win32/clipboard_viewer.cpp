// Corvane's place in the clipboard viewer chain.
#include <windows.h>

#include "app/win32/main_dialog.h"

namespace {

// A viewer after Corvane's that stopped answering must not stop Corvane: the notice still
// reaches it when it wakes up, only its answer is not waited for.
const UINT kForwardTimeoutMs = 2000;

void Forward(HWND next, UINT msg, WPARAM wp, LPARAM lp) {
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutA(next, msg, wp, lp, SMTO_NORMAL | SMTO_ABORTIFHUNG, kForwardTimeoutMs, &ignored);
}

}  // namespace

void CMainDialog::OnDrawClipboard(WPARAM wp, LPARAM lp) {
    bool read = ReadClipboard();
    ClipboardText.shrink_to_fit();
    if (NextClipboardViewer) Forward(NextClipboardViewer, WM_DRAWCLIPBOARD, wp, lp);
    // A failed read has been reported once; reading again for the action would report it twice.
    if (read)
        UpdateClipboardAction();
    else
        SetClipboardActionFromClass();
    // During a procedure the text is its input; it goes when the procedure ends.
    if (ProcedureDepth == 0) ReleaseLargeClipboardText();
}

void CMainDialog::ReleaseLargeClipboardText() {
    // A copy of every change is kept only while it is small: the system holds the text too.
    const size_t kKeptAtMost = 1u << 20;
    if (ClipboardText.size() > kKeptAtMost) std::string().swap(ClipboardText);
}

void CMainDialog::OnChangeClipboardChain(HWND leaving, HWND following) {
    if (leaving == NextClipboardViewer)
        NextClipboardViewer = following;
    else if (NextClipboardViewer)
        Forward(NextClipboardViewer, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(leaving),
                reinterpret_cast<LPARAM>(following));
}
