// The thin window layer: one C++ object per window, virtual handlers, no message-map macros.
#pragma once

#include <windows.h>

#include <string>

class CWindow {
public:
    CWindow() : m_hWnd(nullptr) {}
    virtual ~CWindow() {}
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    HWND Handle() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
    std::string GetText() const { return WindowText(m_hWnd); }
    void SetText(const std::string& text) { ::SetWindowTextA(m_hWnd, text.c_str()); }
    std::string GetItemText(int id) const { return WindowText(Item(id)); }
    void SetItemText(int id, const std::string& text) { ::SetDlgItemTextA(m_hWnd, id, text.c_str()); }
    LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageA(m_hWnd, msg, wp, lp); }
    BOOL Post(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::PostMessageA(m_hWnd, msg, wp, lp); }
    void Show(int how) { ::ShowWindow(m_hWnd, how); }

    static std::string WindowText(HWND hwnd);

    // The object a window of this layer belongs to, or null.
    static CWindow* FromHandle(HWND hwnd);

protected:
    void Bind(HWND hwnd);     // associates the handle with this object
    void Unbind();
    HWND m_hWnd;
};
