#include "ui/clipboard.h"

#include <cstring>

bool CClipboard::Open(HWND owner) {
    Close();
    m_open = ::OpenClipboard(owner) != FALSE;
    return m_open;
}

void CClipboard::Close() {
    if (m_open) ::CloseClipboard();
    m_open = false;
}

bool CClipboard::Empty() { return m_open && ::EmptyClipboard() != FALSE; }

bool CClipboard::SetText(const std::string& text) {
    if (!m_open) return false;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, text.size() + 1);
    if (!block) return false;
    char* p = static_cast<char*>(::GlobalLock(block));
    if (!p) {
        ::GlobalFree(block);
        return false;
    }
    std::memcpy(p, text.c_str(), text.size() + 1);
    ::GlobalUnlock(block);
    if (!::EmptyClipboard() || !::SetClipboardData(CF_TEXT, block)) {
        ::GlobalFree(block);  // still ours: the clipboard did not take it
        return false;
    }
    return true;
}

bool CClipboard::GetText(std::string& text) {
    if (!m_open) return false;
    HANDLE data = ::GetClipboardData(CF_TEXT);
    if (!data) return false;
    const char* p = static_cast<const char*>(::GlobalLock(data));
    if (!p) return false;
    SIZE_T size = ::GlobalSize(data);
    const void* nul = std::memchr(p, '\0', size);
    text.assign(p, nul ? static_cast<const char*>(nul) - p : size);
    ::GlobalUnlock(data);
    return true;
}

bool PutClipboardPlainText(HWND owner, const std::string& text) {
    CClipboard clipboard;
    return clipboard.Open(owner) && clipboard.SetText(text);
}
