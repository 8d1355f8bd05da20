// Helpers of the procedure tests: a main window object with a plain window behind it, the real
// clipboard, and a clipboard that another thread holds open.
#pragma once

#include <windows.h>

#include <string>

#include "app/win32/main_dialog.h"
#include "settings_test_support.h"

namespace procedure_test {

// The main window object of the procedures without the main window's start-up: a hidden plain
// window stands in for it, so the clipboard has an owner.
class TestDialog : public CMainDialog {
public:
    TestDialog() {
        m_hWnd = ::CreateWindowA("STATIC", "procedure test", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 ::GetModuleHandleA(nullptr), nullptr);
    }
    ~TestDialog() override {
        if (m_hWnd) ::DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
};

inline bool SetClipboardText(const std::string& text) {
    if (!::OpenClipboard(nullptr)) return false;
    ::EmptyClipboard();
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    bool ok = false;
    if (block) {
        char* p = static_cast<char*>(::GlobalLock(block));
        memcpy(p, text.c_str(), text.size() + 1);
        ::GlobalUnlock(block);
        ok = ::SetClipboardData(CF_TEXT, block) != nullptr;
        if (!ok) ::GlobalFree(block);
    }
    ::CloseClipboard();
    return ok;
}

// "<no text>" when the clipboard offers no text.
inline std::string ClipboardText() {
    if (!::OpenClipboard(nullptr)) return "<not opened>";
    std::string text = "<no text>";
    HANDLE data = ::GetClipboardData(CF_TEXT);
    if (data) {
        const char* p = static_cast<const char*>(::GlobalLock(data));
        if (p) text = p;
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return text;
}

inline bool EmptyTheClipboard() {
    if (!::OpenClipboard(nullptr)) return false;
    ::EmptyClipboard();
    ::CloseClipboard();
    return true;
}

// Holds the clipboard open from a thread of its own, as another program would, until destroyed.
class ClipboardHolder {
public:
    ClipboardHolder() {
        m_opened = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = ::CreateThread(nullptr, 0, &Run, this, 0, nullptr);
        ::WaitForSingleObject(m_opened, 5000);
    }
    ~ClipboardHolder() {
        ::SetEvent(m_release);
        ::WaitForSingleObject(m_thread, 5000);
        ::CloseHandle(m_thread);
        ::CloseHandle(m_opened);
        ::CloseHandle(m_release);
    }
    bool Holding() const { return m_holding; }

private:
    static DWORD WINAPI Run(LPVOID p) {
        ClipboardHolder* self = static_cast<ClipboardHolder*>(p);
        HWND window = ::CreateWindowA("STATIC", "holder", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      ::GetModuleHandleA(nullptr), nullptr);
        self->m_holding = ::OpenClipboard(window) != FALSE;
        ::SetEvent(self->m_opened);
        ::WaitForSingleObject(self->m_release, 10000);
        if (self->m_holding) ::CloseClipboard();
        ::DestroyWindow(window);
        return 0;
    }
    HANDLE m_opened, m_release, m_thread;
    volatile bool m_holding = false;
};

inline bool IsHidden(const std::string& path) {
    DWORD a = ::GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_HIDDEN);
}

inline bool FileExists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs the test in a fresh current directory, as the procedures' temporary files are relative.
class InFreshFolder {
public:
    explicit InFreshFolder(const std::string& name) {
        char old[MAX_PATH] = {};
        ::GetCurrentDirectoryA(sizeof old, old);
        m_old = old;
        folder = settings_test::FreshFolder(name);
        ::SetCurrentDirectoryA(folder.c_str());
    }
    ~InFreshFolder() { ::SetCurrentDirectoryA(m_old.c_str()); }
    std::string folder;

private:
    std::string m_old;
};

}  // namespace procedure_test
