// The options sheet: its pages in tab order, titled by the program's string.
#include "settings/win32/setup_sheet.h"

#include "settings/win32/options_sheet.h"
#include "resource.h"

namespace {

// Builds the modal options sheet. The eight pages are members that share one SettingsRecord by
// reference, so they all edit the same copy, and RunOptionsSheet passes on the result of the
// sheet's run.
std::string SheetCaption() {
    char caption[128] = {};
    if (::LoadStringA(CDialog::ResourceModule(), IDS_OPTIONS_CAPTION, caption, sizeof caption) <= 0) return "Options";
    return caption;
}

}  // namespace

CSetupSheet::CSetupSheet(SettingsRecord& values)
    : CPropertySheet(SheetCaption()),
      m_encryption(values),
      m_decryption(values),
      m_signing(values),
      m_display(values),
      m_pgp(values),
      m_keys(values),
      m_keyServer(values),
      m_other(values) {
    // These calls set the tab order, which does not follow the class numbers: CSetupPage5 comes
    // last.
    AddPage(m_encryption);
    AddPage(m_decryption);
    AddPage(m_signing);
    AddPage(m_display);
    AddPage(m_pgp);
    AddPage(m_keys);
    AddPage(m_keyServer);
    AddPage(m_other);
}

bool RunOptionsSheet(HWND owner, SettingsRecord& settings) {
    CSetupSheet sheet(settings);
    return sheet.DoModal(owner);
}
