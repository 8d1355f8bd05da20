// The settings record's registry storage: load at start-up, save (or erase) at the end, the
// stored window position and the start-with-Windows entry.
#include <windows.h>

#include <new>

#include "app/win32/main_dialog.h"
#include "common/win32/registry_key.h"
#include "pgp/error_codes.h"
#include "settings/settings_paths.h"

namespace {

struct DwordSetting {
    const char* name;
    uint32_t SettingsRecord::*field;
};

struct SignedSetting {
    const char* name;
    int32_t SettingsRecord::*field;
};

struct StringSetting {
    const char* name;
    std::string SettingsRecord::*field;
};

// Drives both ReadRecord and WriteRecord, so a row added here is loaded and saved alike.
// KeyServerPort has no row and is handled by name in both.
const DwordSetting kDwords[] = {
    {"PGPTimeOut", &SettingsRecord::PGPTimeOut},     {"WrapChars", &SettingsRecord::WrapChars},
    {"DefaultOnPlain", &SettingsRecord::DefaultOnPlain}, {"SigAction", &SettingsRecord::SigAction},
    {"DefHotModifiers", &SettingsRecord::DefHotModifiers}, {"DefHotVirtual", &SettingsRecord::DefHotVirtual},
    {"ClearClipboardSeconds", &SettingsRecord::ClearClipboardSeconds},
    {"ShowNotices", &SettingsRecord::ShowNotices},
};

// Only ReadRecord walks this table; SaveWindowPosition writes the two values under the same names,
// which must stay in step.
const SignedSetting kPosition[] = {
    {"TopX", &SettingsRecord::TopX},
    {"TopY", &SettingsRecord::TopY},
};

// In the order they are read; saving writes the same set.
const StringSetting kStrings[] = {
    {"QuoteMark", &SettingsRecord::QuoteMark},
    {"DefaultUserID", &SettingsRecord::DefaultUserID},
    {"DefaultFolder", &SettingsRecord::DefaultFolder},
    {"Comment", &SettingsRecord::Comment},
    {"PGPPath", &SettingsRecord::PGPPath},
    {"Pubring", &SettingsRecord::Pubring},
    {"Secring", &SettingsRecord::Secring},
    {"KeyServer", &SettingsRecord::KeyServer},
    {"KeyServerAdd", &SettingsRecord::KeyServerAdd},
    {"KeyServerExtract", &SettingsRecord::KeyServerExtract},
    {"KeyServerInfo", &SettingsRecord::KeyServerInfo},
    {"KeyServerAddTextField", &SettingsRecord::KeyServerAddTextField},
};

// Fills the whole record, passing the value of a freshly built one as the fallback for each plain
// setting. The two bit sets are treated apart: their fallback is a whole set of flags, so the
// result of the read decides between unpacking and defaults.
void ReadRecord(CRegistryKey& key, SettingsRecord& r) {
    const SettingsRecord defaults;
    DWORD number = 0;

    if (key.ReadDword("Boolean", number, 0)) r.UnpackBoolean(number);
    else r.DefaultBoolean();   // a missing value is not "every option off"

    for (const DwordSetting& s : kDwords) {
        key.ReadDword(s.name, number, defaults.*s.field);
        r.*s.field = number;
    }
    for (const SignedSetting& s : kPosition) {
        key.ReadDword(s.name, number, static_cast<DWORD>(defaults.*s.field));
        // The registry holds unsigned numbers, so the sign survives only through the casts: -8 is
        // stored as 0xFFFFFFF8 and comes back as -8.
        r.*s.field = static_cast<int32_t>(number);
    }
    for (const StringSetting& s : kStrings) key.ReadString(s.name, r.*s.field, defaults.*s.field);

    key.ReadDword("KeyServerPort", number, defaults.KeyServerPort);
    r.KeyServerPort = number;
    // Unpacking 0 for a missing value would clear NoKeyServers, whose default is 1, and so turn
    // key servers on.
    if (key.ReadDword("KeyServerBoolean", number, 0)) r.UnpackKeyServerBoolean(number);
    else r.DefaultKeyServerBoolean();
}

// Leaves out TopX and TopY, so the stored position stays as it was when there is no window to
// measure.
void WriteRecord(CRegistryKey& key, const SettingsRecord& r) {
    key.WriteDword("Boolean", r.PackBoolean());
    for (const DwordSetting& s : kDwords) key.WriteDword(s.name, r.*s.field);
    for (const StringSetting& s : kStrings) key.WriteString(s.name, r.*s.field);
    key.WriteDword("KeyServerPort", r.KeyServerPort);
    key.WriteDword("KeyServerBoolean", r.PackKeyServerBoolean());
}

std::string ProgramFilePath() {
    char path[1024] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
    // A return equal to the buffer size means the path was cut. An empty text is returned then, so
    // that no broken path gets registered.
    if (n == 0 || n >= sizeof path) return std::string();
    return std::string(path, n);
}

}  // namespace

void CMainDialog::LoadSettings() {
    // The dialog is itself a SettingsRecord, so filling this reference sets the dialog's own
    // members.
    SettingsRecord& record = *this;
    try {
        CRegistryKey key;
        if (key.Open(HKEY_CURRENT_USER, kSettingsKeyPath, true)) {
            ReadRecord(key, record);
            LoadWindowSizes(key);
            key.Close();
        } else {
            record = SettingsRecord();
        }
        // Runs for loaded and default records alike. An empty ID stays empty, which the
        // DefaultUserAvailable test below relies on.
        DefaultUserID = QuoteDefaultUserId(DefaultUserID);
    } catch (const std::bad_alloc&) {
        // Memory can run out halfway through the strings; the reset replaces a half-read record
        // with complete defaults.
        record = SettingsRecord();
        ReportError(ERR_MEMORY);
    }
    DefaultUserAvailable = DefaultUserID.empty() ? 0 : 1;
}

void CMainDialog::SaveSettings() {
    if (SaveSettingsOnExit) {
        CRegistryKey key;
        if (key.Open(HKEY_CURRENT_USER, kSettingsKeyPath, true)) {
            WriteRecord(key, *this);   // write failures are not reported
            SaveWindowSizes(key);
            key.Close();
        }
        // This call and the next open their keys themselves, so they are tried even if the
        // settings key could not be opened.
        SaveWindowPosition();
        UpdateRunKey();
        return;
    }

    // Saving is off: no stored setting may remain.
    CRegistryKey key;
    // The start-up entry lies outside the product key, so deleting that tree would leave it
    // behind.
    if (key.Open(HKEY_CURRENT_USER, kRunKeyPath, true)) {
        key.DeleteValue(kRunValueName);
        key.Close();
    }
    CRegistryKey::DeleteKeyTree(HKEY_CURRENT_USER, kProductKeyPath);
    // This has to follow the deletion above, as the product key would itself count as a subkey.
    // The parent goes only when nothing else is stored under it.
    if (key.Open(HKEY_CURRENT_USER, kMakerKeyPath, false)) {
        bool empty = key.HasNoSubkeys();
        key.Close();
        if (empty) CRegistryKey::DeleteKeyTree(HKEY_CURRENT_USER, kMakerKeyPath);
    }
}

void CMainDialog::SaveWindowPosition() {
    // Without a window there is no position to store.
    if (!m_hWnd || !::IsWindow(m_hWnd)) return;
    RECT rect = {};
    if (::IsIconic(m_hWnd)) {
        // A minimized window sits far off the screen; keep the place it is restored to.
        WINDOWPLACEMENT placement = {};
        // GetWindowPlacement needs the structure's length set beforehand.
        placement.length = sizeof placement;
        if (!::GetWindowPlacement(m_hWnd, &placement)) return;
        rect = placement.rcNormalPosition;
    } else if (!::GetWindowRect(m_hWnd, &rect)) {
        return;
    }
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, kSettingsKeyPath, true)) return;
    key.WriteDword("TopX", static_cast<DWORD>(rect.left));
    key.WriteDword("TopY", static_cast<DWORD>(rect.top));
    key.Close();
}

// Brings the start-up entry in line with RunAtStartup. With the option on, the path is written
// again at each save, so the entry follows a program that was moved; if the path cannot be found
// out, the existing entry is left alone.
void CMainDialog::UpdateRunKey() {
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, kRunKeyPath, true)) return;
    if (RunAtStartup) {
        std::string path = ProgramFilePath();
        if (!path.empty()) key.WriteString(kRunValueName, path);
    } else {
        key.DeleteValue(kRunValueName);
    }
    key.Close();
}
