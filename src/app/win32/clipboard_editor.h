// Lets the user read and edit the clipboard text; the clipboard changes only on "Save".
#pragma once

#include <string>

#include "ui/dialog.h"
#include "ui/font.h"

class CClipboardEditor : public CDialog {
public:
    explicit CClipboardEditor(HWND parent = nullptr);

    // Loads the clipboard text into the editor; false (and the editor unchanged) when there is none.
    bool Refresh();
    // The most the editor shows: its edit control's own text limit.
    int MaxShownChars() const;

    static const int kMinWidth = 300;
    static const int kMinHeight = 200;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void OnOK() override;

private:
    void Save();
    void Layout();
    bool m_initialised = false;
    bool m_cut = false;  // the editor shows only the first part of the clipboard text
    CFont m_font;
};

// Keeps a frame being dragged at least 300 x 200 pixels, moving the edge that is dragged.
void KeepMinimumDragSize(RECT& frame, WPARAM edge, int minWidth, int minHeight);
