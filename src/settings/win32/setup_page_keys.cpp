// "Keys and key rings": the ring paths, the reading options and the default user, chosen from
// the secret ring.
#include "settings/win32/setup_sheet.h"

#include <commdlg.h>

#include "keys/key_ring_entry.h"
#include "keys/key_ring_reader.h"
#include "settings/options_rules.h"
#include "resource.h"

namespace {

// Edits the two key ring paths, the reading options and the default user. OnInitDialog fills the
// combo box from the secret ring and then brings DefaultUserID into the form the list shows;
// DoDataExchange checks both paths and the user text; OnOK stores the user, with its outer quotes
// put back. m_ringRead links these steps: when the ring could not be read, the user text is taken
// as it stands in the field.
const char kRingFilter[] = "Key Ring Files (*.pgp)\0*.pgp\0All Files (*.*)\0*.*\0";

// A PGP 2.6 key ID, or the whole fingerprint that names one of today's keys.
bool HasKeyIdForm(const std::string& text) {
    return (text.size() == 10 && text.compare(0, 2, "0x") == 0) || IsFingerprintId(text);
}

}  // namespace

CSetupPage7::CSetupPage7(SettingsRecord& values) : CSetupPage(IDD_OPTIONS_KEYS, values) {}

bool CSetupPage7::CheckRing(CDataExchange& dx, int field, const std::string& path, const char* which) {
    if (!FitsPathSetting(path)) {
        dx.Fail(field, std::string("The ") + which + " key ring's file name cannot hold a double quote or a line break.");
        return false;
    }
    if (path.empty()) return true;   // the ring in PGP's folder is taken
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        dx.Fail(field, path + "\nis a folder. Please choose the " + which + " key ring file.");
        return false;
    }
    // One remembered answer per ring, public at 0 and private at 1. After a Yes for a missing
    // C:\k\new.pgp, the next save does not ask about that path again, but a different missing path
    // brings the question back.
    std::string& accepted = m_missingAccepted[field == IDC_KEYS_PUBRING ? 0 : 1];
    if (attributes == INVALID_FILE_ATTRIBUTES && accepted != path) {
        // PGP makes a missing ring when it first writes a key, so a new user may name one ahead.
        std::string question = "The " + std::string(which) + " key ring\n" + path + "\ndoes not exist. Use it anyway?";
        if (::MessageBoxA(SheetWindow(), question.c_str(), "Corvane", MB_YESNO | MB_ICONQUESTION) != IDYES) {
            dx.Fail(field, std::string());
            return false;
        }
        accepted = path;
    }
    return true;
}

void CSetupPage7::DoDataExchange(CDataExchange& dx) {
    if (dx.save) {
        std::string pubring = GetItemText(IDC_KEYS_PUBRING), secring = GetItemText(IDC_KEYS_SECRING);
        // Both paths must pass before either is stored, so a refusal leaves the pair unchanged.
        if (!CheckRing(dx, IDC_KEYS_PUBRING, pubring, "public") || !CheckRing(dx, IDC_KEYS_SECRING, secring, "private"))
            return;
        values.Pubring = pubring;
        values.Secring = secring;
        // Outer quotes are accepted because OnOK puts them on anyway; one inside the text would
        // break that quoting. The base class's GetText is used to get the text as shown, since the
        // combo's own may stand for a key ID.
        if (WithoutOuterQuotes(m_combo.CWindow::GetText()).find('"') != std::string::npos) {
            dx.Fail(IDC_KEYS_DEFAULT_USER, "A user ID cannot hold a double quote.");
            return;
        }
    } else {
        dx.Text(IDC_KEYS_PUBRING, values.Pubring);
        dx.Text(IDC_KEYS_SECRING, values.Secring);
        m_combo.SetText(values.DefaultUserID);
    }
    dx.Check(IDC_KEYS_NAMES_ONLY, values.ReadOnlyNames);
    dx.Check(IDC_KEYS_IGNORE, values.IgnoreKeys);
    dx.Check(IDC_KEYS_USE_KEY_IDS, values.UseKeyIds);
    dx.Check(IDC_KEYS_PRIMARY_ONLY, values.PrimaryUserIdsOnly);
}

BOOL CSetupPage7::OnInitDialog() {
    m_combo.SubclassDlgItem(m_hWnd, IDC_KEYS_DEFAULT_USER);
    m_ringRead = ReadKeyRingIntoCombo(m_combo, values.Secring, values.ReadOnlyNames != 0, false);
    m_combo.useKeyIds = values.UseKeyIds != 0;
    m_combo.FollowText();
    if (m_ringRead) {
        std::string user = WithoutOuterQuotes(values.DefaultUserID);
        // A list with a single entry leaves no choice, so that entry replaces whatever user was
        // stored.
        if (m_combo.Send(CB_GETCOUNT) == 1) {
            m_combo.Send(CB_SETCURSEL, 0);
            user = m_combo.CWindow::GetText();
        } else if (HasKeyIdForm(user)) {
            m_combo.KeyIdToUserId(user);
        }
        // Set before the base class loads the page, because that exchange copies it into the combo
        // box.
        values.DefaultUserID = user;
    }
    CSetupPage::OnInitDialog();
    return TRUE;
}

void CSetupPage7::BrowseRing(int field, const char* title) {
    char file[MAX_PATH] = {};
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = SheetWindow();
    dialog.lpstrFilter = kRingFilter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.lpstrTitle = title;
    dialog.lpstrDefExt = "pgp";
    // A missing ring cannot be picked here, only typed into the field, where CheckRing asks about
    // it.
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (::GetOpenFileNameA(&dialog)) SetItemText(field, file);
}

bool CSetupPage7::OnCommand(WORD id, WORD code, HWND control) {
    if (code == BN_CLICKED && id == IDC_KEYS_PUBRING_BROWSE) {
        BrowseRing(IDC_KEYS_PUBRING, "Public key ring");
        return true;
    }
    if (code == BN_CLICKED && id == IDC_KEYS_SECRING_BROWSE) {
        BrowseRing(IDC_KEYS_SECRING, "Private key ring");
        return true;
    }
    if (id == IDC_KEYS_DEFAULT_USER) {
        LRESULT ignored = 0;
        CSubclassWindow::ReflectCommand(id, code, control, ignored);  // a long ring's list follows the typing
    }
    return CSetupPage::OnCommand(id, code, control);
}

void CSetupPage7::OnOK() {
    // With the ring read, a listed user ID stands for its key ID when key IDs are used.
    m_combo.useKeyIds = values.UseKeyIds != 0;
    std::string user = m_ringRead ? m_combo.GetText() : m_combo.CWindow::GetText();
    values.DefaultUserID = WithOuterQuotes(user);
}
