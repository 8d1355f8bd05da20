// The about box: the program's picture, closed by a click on it.
#pragma once

#include "ui/dialog.h"

class CAboutDialog : public CDialog {
public:
    explicit CAboutDialog(HWND parent = nullptr);
    ~CAboutDialog() override;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    HBITMAP m_picture = nullptr;
};
