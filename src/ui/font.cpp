/*
 * Derives a font from the one a control uses now: FontOf reads it into a LOGFONTA, a Create method
 * changes some fields and builds a new handle, and the CFont owns that handle until Delete or the
 * next successful Create.
 */
#include "ui/font.h"

#include <cstring>

namespace {

bool FontOf(HWND control, LOGFONTA& lf) {
    HFONT current = reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0));
    // WM_GETFONT answers null when the control draws with the system font, so that stock font is
    // described instead.
    if (!current) current = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    std::memset(&lf, 0, sizeof lf);
    return ::GetObjectA(current, sizeof lf, &lf) != 0;
}

}  // namespace

bool CFont::CreateBoldFrom(HWND control) {
    LOGFONTA lf;
    if (!FontOf(control, lf)) return false;
    lf.lfWeight = FW_BOLD;
    HFONT made = ::CreateFontIndirectA(&lf);
    // A failure up to here leaves the font held before untouched.
    if (!made) return false;
    Delete();
    m_font = made;
    return true;
}

bool CFont::CreateFixedPitchFrom(HWND control) {
    LOGFONTA lf;
    if (!FontOf(control, lf)) return false;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;  // 0x31
    std::strcpy(lf.lfFaceName, "Courier New");
    HFONT made = ::CreateFontIndirectA(&lf);
    if (!made) return false;
    Delete();  // only now: the control may still be drawing with the old one
    m_font = made;
    return true;
}

void CFont::Delete() {
    if (m_font) ::DeleteObject(m_font);
    // The null makes a second Delete, such as the destructor's, do nothing.
    m_font = nullptr;
}

// WM_SETFONT hands over the handle without a copy, so font must outlive the control's use of it.
bool SetFixedPitchFont(HWND control, CFont& font) {
    if (!font.CreateFixedPitchFrom(control)) return false;
    ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Handle()), TRUE);
    return true;
}
