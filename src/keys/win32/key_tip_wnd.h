// The pop-up that shows the whole text of a key list row whose "User ID" column cuts it off.
#pragma once

#include <windows.h>

#include "ui/window.h"

class CKeyListCtrl;

class CKeyTipWnd : public CWindow {
public:
    explicit CKeyTipWnd(CKeyListCtrl& owner) : m_owner(owner) {}
    ~CKeyTipWnd() override;

    static constexpr UINT kIntervalMs = 10000;
    static constexpr UINT_PTR kTimerId = 1;

    bool Create();                       // borderless pop-up owned by the list window
    void ShowAt(const RECT& screenRect, int row);
    void HideTip();
    void Destroy();
    int RowShown() const { return m_row; }
    bool Visible() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    void OnPaint();
    void OnTimer();

    CKeyListCtrl& m_owner;
    int m_row = -1;
    UINT_PTR m_timer = 0;
    POINT m_cursor{0, 0};
};
