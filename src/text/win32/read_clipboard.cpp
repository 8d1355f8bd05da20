// Reading the clipboard text into the main window's cache, with its classification.
#include <windows.h>

#include <new>

#include "app/win32/main_dialog.h"
#include "pgp/error_codes.h"
#include "text/armor_recognition.h"

bool CMainDialog::ReadClipboard() {
    KeysOnClipboard = 0;
    ClipboardText.clear();
    ClipboardClass = ClipUnknown;

    if (!::IsClipboardFormatAvailable(CF_TEXT)) {
        ClipboardClass = ClipNoText;
        return true;
    }
    if (!::OpenClipboard(m_hWnd)) {
        ReportError(ERR_CLIPBOARD, "E3");
        return false;
    }
    HANDLE data = ::GetClipboardData(CF_TEXT);
    if (!data) {
        ReportError(ERR_CLIPBOARD, "E2");
        ::CloseClipboard();
        return false;
    }
    const char* locked = static_cast<const char*>(::GlobalLock(data));
    if (!locked) {
        ReportError(ERR_CLIPBOARD, "E1");
        ::CloseClipboard();
        return false;
    }
    // The text ends at its NUL, but never beyond the block the clipboard holds.
    SIZE_T capacity = ::GlobalSize(data);
    SIZE_T length = 0;
    while (length < capacity && locked[length]) ++length;
    bool copied = true;
    try {
        ClipboardText.assign(locked, length);
    } catch (const std::bad_alloc&) {
        copied = false;
    }
    ::GlobalUnlock(data);
    ::CloseClipboard();
    if (!copied) {
        ClipboardText.clear();
        ReportError(ERR_MEMORY);
        ReportError(ERR_CLIPBOARD);
        return false;
    }

    ClipboardClassification c = ClassifyClipboardText(ClipboardText, IgnoreKeys != 0, IgnoreSignatures != 0);
    KeysOnClipboard = c.keysOnClipboard ? 1 : 0;
    ClipboardClass = c.kind;
    return true;
}

bool CMainDialog::EnsureClipboardClassified() {
    if (ClipboardClass != ClipUnknown) return true;
    return ReadClipboard();
}

void CMainDialog::UpdateClipboardAction() {
    EnsureClipboardClassified();
    SetClipboardActionFromClass();
}

void CMainDialog::SetClipboardActionFromClass() {
    switch (ClipboardClass) {
    case ClipNoText: ClipboardAction = "No text on clipboard"; break;
    case ClipPlain:
        ClipboardAction = DefaultOnPlain == 1 ? "Encrypt and sign" : DefaultOnPlain == 2 ? "Clear sign" : "Encrypt";
        break;
    case ClipEncrypted: ClipboardAction = "Decrypt"; break;
    case ClipSigned: ClipboardAction = "Check signature"; break;
    default: ClipboardAction.clear(); break;
    }
}
