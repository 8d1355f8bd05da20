#include "ui/clipboard.h"

#include <cstring>
#include <new>

bool CClipboard::Open(HWND owner) {
    Close();
    // Another program (a clipboard manager, a viewer reading the last change) often holds the
    // clipboard for a moment; give it that moment before calling the clipboard unavailable. On a
    // busy machine Wine's own clipboard bridge can hold it for more than half a second.
    const int kTries = 100;
    const DWORD kPauseMs = 20;
    for (int i = 0; i < kTries; ++i) {
        if (::OpenClipboard(owner)) return m_open = true;
        if (::GetLastError() != ERROR_ACCESS_DENIED || i + 1 == kTries) break;
        ::Sleep(kPauseMs);
    }
    return m_open = false;
}

void CClipboard::Close() {
    if (m_open) ::CloseClipboard();
    m_open = false;
}

bool CClipboard::Empty() { return m_open && ::EmptyClipboard() != FALSE; }

HGLOBAL MakeTextBlock(const std::string& text, bool* lockFailed) {
    if (lockFailed) *lockFailed = false;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, text.size() + 1);
    if (!block) return nullptr;
    char* p = static_cast<char*>(::GlobalLock(block));
    if (!p) {
        // Saved because GlobalFree may overwrite the thread's error number before the caller reads
        // it.
        DWORD error = ::GetLastError();
        ::GlobalFree(block);
        ::SetLastError(error);
        if (lockFailed) *lockFailed = true;
        return nullptr;
    }
    std::memcpy(p, text.c_str(), text.size() + 1);
    ::GlobalUnlock(block);
    return block;
}

bool CClipboard::SetTextBlock(HGLOBAL block) {
    if (m_open && ::SetClipboardData(CF_TEXT, block)) return true;
    DWORD error = ::GetLastError();
    ::GlobalFree(block);  // still ours: the clipboard did not take it
    ::SetLastError(error);
    return false;
}

namespace {

void SetDwordFormat(const char* name, DWORD value) {
    UINT format = ::RegisterClipboardFormatA(name);
    if (!format) return;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sizeof value);
    if (!block) return;
    if (void* p = ::GlobalLock(block)) {
        std::memcpy(p, &value, sizeof value);
        ::GlobalUnlock(block);
        if (::SetClipboardData(format, block)) return;
    }
    ::GlobalFree(block);
}

}  // namespace

// Has to run while the clipboard is still open and after SetText, because emptying the clipboard
// would remove these marker formats too. The error number is restored, so a failed marker doesn't
// disturb what the caller reports.
void CClipboard::KeepOutOfHistory() {
    if (!m_open) return;
    DWORD error = ::GetLastError();
    SetDwordFormat("ExcludeClipboardContentFromMonitorProcessing", 0);
    SetDwordFormat("CanIncludeInClipboardHistory", 0);
    SetDwordFormat("CanUploadToCloudClipboard", 0);
    ::SetLastError(error);
}

bool CClipboard::SetText(const std::string& text) {
    if (!m_open) return false;
    // The block is made before the clipboard is emptied, so running out of memory leaves the old
    // contents in place.
    HGLOBAL block = MakeTextBlock(text);
    if (!block) return false;
    if (!Empty()) {
        ::GlobalFree(block);
        return false;
    }
    return SetTextBlock(block);
}

CClipboard::ReadResult CClipboard::ReadText(std::string& text) {
    if (!m_open) return ReadResult::NoData;
    // This handle stays the clipboard's property: it is unlocked after the copy but never freed
    // here.
    HANDLE data = ::GetClipboardData(CF_TEXT);
    if (!data) return ReadResult::NoData;
    const char* p = static_cast<const char*>(::GlobalLock(data));
    if (!p) return ReadResult::NotLocked;
    // GlobalSize can be larger than what was asked for at allocation, so it only bounds the search
    // for the NUL and serves as the length when there is none.
    SIZE_T size = ::GlobalSize(data);
    const void* nul = std::memchr(p, '\0', size);
    ReadResult result = ReadResult::Ok;
    // The exception is caught here so that the block is unlocked on this path as well.
    try {
        text.assign(p, nul ? static_cast<const char*>(nul) - p : size);
    } catch (const std::bad_alloc&) {
        result = ReadResult::NoMemory;
    }
    ::GlobalUnlock(data);
    return result;
}

bool PutClipboardPlainText(HWND owner, const std::string& text) {
    CClipboard clipboard;
    return clipboard.Open(owner) && clipboard.SetText(text);
}

bool CClipboard::OwnerAnswers(unsigned timeoutMs) {
    if (!OwnerAlive()) return true;
    HWND owner = ::GetClipboardOwner();
    // A window of this same thread would be called directly, so there is no other thread to wait
    // for.
    if (::GetWindowThreadProcessId(owner, nullptr) == ::GetCurrentThreadId()) return true;
    DWORD_PTR ignored = 0;
    if (::SendMessageTimeoutA(owner, WM_NULL, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, timeoutMs, &ignored)) return true;
    // Only a live owner that let the time pass is silent; a window gone meanwhile, or one that
    // cannot be reached, renders nothing either way, and the read itself says what it finds.
    return ::GetLastError() != ERROR_TIMEOUT;
}
