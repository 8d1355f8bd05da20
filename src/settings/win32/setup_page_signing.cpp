// "Signing": the wrap column and the comment, each usable only while its box is ticked.
#include "settings/win32/setup_sheet.h"

#include "app/program_title.h"
#include "settings/options_rules.h"
#include "resource.h"

namespace {
// Edits the signing options, two of which have a field that follows a check box. The wrap column
// goes through DoDataExchange with limits of 10 and 90. The comment stays outside that exchange:
// OnInitDialog shows it, OnCommand empties it when its box is cleared, and OnOK stores what the
// field then holds.
const long long kLowestWrapColumn = 10;
const long long kHighestWrapColumn = 90;
}  // namespace

CSetupPage3::CSetupPage3(SettingsRecord& values) : CSetupPage(IDD_OPTIONS_SIGNING, values) {}

void CSetupPage3::DoDataExchange(CDataExchange& dx) {
    // Exchanged first, as the condition below needs the new state of the box.
    dx.Check(IDC_SIGN_WRAP, values.WrapSigned);
    // A column nobody can edit is kept as it is.
    if (!dx.save || values.WrapSigned)
        dx.Number(IDC_SIGN_WRAP_COLUMN, values.WrapChars, kLowestWrapColumn, kHighestWrapColumn);
    dx.ComboIndex(IDC_SIGN_ACTION, values.SigAction);
    dx.Check(IDC_SIGN_IGNORE, values.IgnoreSignatures);
    dx.Check(IDC_SIGN_USE_COMMENT, values.UseComment);
    dx.Check(IDC_SIGN_REMOVE_LINES, values.RemoveSignatureLines);
}

BOOL CSetupPage3::OnInitDialog() {
    // SigAction is the position in this list: 0 for leave, 1 for remove.
    AddComboItems(IDC_SIGN_ACTION, {"leave", "remove"});
    CSetupPage::OnInitDialog();
    if (values.UseComment) {
        SetItemText(IDC_SIGN_COMMENT, values.Comment);
    } else {
        // A comment left over from earlier is dropped, and the field stays empty unless the user
        // ticks the box and types one.
        values.Comment.clear();
        EnableItem(IDC_SIGN_COMMENT, false);
    }
    EnableItem(IDC_SIGN_WRAP_COLUMN, values.WrapSigned != 0);
    return TRUE;
}

bool CSetupPage3::OnCommand(WORD id, WORD code, HWND control) {
    if (code == BN_CLICKED && id == IDC_SIGN_WRAP) {
        EnableItem(IDC_SIGN_WRAP_COLUMN, IsChecked(IDC_SIGN_WRAP));
        return true;
    }
    if (code == BN_CLICKED && id == IDC_SIGN_USE_COMMENT) {
        bool on = IsChecked(IDC_SIGN_USE_COMMENT);
        if (!on) {
            values.Comment.clear();
            SetItemText(IDC_SIGN_COMMENT, std::string());
        }
        EnableItem(IDC_SIGN_COMMENT, on);
        return true;
    }
    return CSetupPage::OnCommand(id, code, control);
}

void CSetupPage3::OnOK() {
    values.Comment = CleanComment(GetItemText(IDC_SIGN_COMMENT), ProgramTitle());
}
