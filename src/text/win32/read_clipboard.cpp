// Reading the clipboard text into the main window's cache, with its classification.
#include <windows.h>

#include "app/clipboard_actions.h"
#include "app/win32/main_dialog.h"
#include "pgp/error_codes.h"
#include "text/armor_recognition.h"
#include "ui/clipboard.h"

namespace {
const unsigned kOwnerTimeoutMs = 2000;
}

bool CMainDialog::ReadClipboard() {
    KeysOnClipboard = 0;
    ClipboardText.clear();
    ClipboardClass = ClipUnknown;

    if (!CClipboard::HasText()) {
        ClipboardClass = ClipNoText;
        return true;
    }
    // An owner that stopped answering would never hand over text it only promised.
    if (!CClipboard::OwnerAnswers(kOwnerTimeoutMs)) {
        ReportError(ERR_CLIPBOARD, "E2");
        return false;
    }
    CClipboard clipboard;
    if (!clipboard.Open(m_hWnd)) {
        ReportError(ERR_CLIPBOARD, "E3");
        return false;
    }
    switch (clipboard.ReadText(ClipboardText)) {
    case CClipboard::ReadResult::Ok:
        break;
    case CClipboard::ReadResult::NoData:
        // Text promised by a program that has ended since can never be had: there is none.
        if (!CClipboard::OwnerAlive()) {
            clipboard.Close();
            ClipboardClass = ClipNoText;
            return true;
        }
        ReportError(ERR_CLIPBOARD, "E2");
        return false;
    case CClipboard::ReadResult::NotLocked:
        ReportError(ERR_CLIPBOARD, "E1");
        return false;
    case CClipboard::ReadResult::NoMemory:
        clipboard.Close();
        ClipboardText.clear();
        ReportError(ERR_MEMORY);
        ReportError(ERR_CLIPBOARD);
        return false;
    }
    clipboard.Close();

    ClipboardClassification c = ClassifyClipboardText(ClipboardText, IgnoreKeys != 0, IgnoreSignatures != 0);
    KeysOnClipboard = c.keysOnClipboard ? 1 : 0;
    ClipboardClass = c.kind;
    return true;
}

void CMainDialog::UpdateClipboardAction() {
    EnsureClipboardText();
    SetClipboardActionFromClass();
}

void CMainDialog::SetClipboardActionFromClass() {
    ClipboardAction = ClipboardActionText(ClipboardClass, DefaultOnPlain);
}
