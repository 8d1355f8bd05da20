// A GDI font owned by the object (deleted with it).
#pragma once

#include <windows.h>

class CFont {
public:
    CFont() : m_font(nullptr) {}
    ~CFont() { Delete(); }
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // The control's current font with fixed pitch, modern family and the face "Courier New".
    bool CreateFixedPitchFrom(HWND control);
    // The control's current font in bold.
    bool CreateBoldFrom(HWND control);
    void Delete();
    HFONT Handle() const { return m_font; }

private:
    HFONT m_font;
};

// Builds the fixed-pitch font from the control's own font and gives it to the control.
bool SetFixedPitchFont(HWND control, CFont& font);
