// "PGP": PGP's folder, the time zone PGP is told about, and the time-out of a run in seconds.
#include "settings/win32/setup_sheet.h"

#include <shellapi.h>

#include "common/win32/directory_dialog.h"
#include "pgp/win32/pgp_folder_check.h"
#include "settings/options_rules.h"
#include "resource.h"

namespace {

// What PGP's runs take: a longer time-out would not be used.
const long long kShortestTimeOutSeconds = kShortestPgpTimeOutMs / 1000;
// Whole seconds, rounded down, so the product that OnOK stores cannot exceed the limit in
// milliseconds.
const long long kLongestTimeOutSeconds = kLongestPgpTimeOutMs / 1000;

std::string NarrowName(const WCHAR* name) {
    // Zeroed, with the last byte held back from the conversion, so the text is terminated even if
    // that fails. Windows gives zone names of at most 31 characters; at two bytes each plus the
    // null that makes 63.
    char text[64] = {};
    ::WideCharToMultiByte(CP_ACP, 0, name, -1, text, sizeof text - 1, nullptr, nullptr);
    return text;
}

std::string ZoneName() {
    TIME_ZONE_INFORMATION zone = {};
    switch (::GetTimeZoneInformation(&zone)) {
    case TIME_ZONE_ID_STANDARD: return NarrowName(zone.StandardName);
    case TIME_ZONE_ID_DAYLIGHT: return NarrowName(zone.DaylightName);
    default: return "Time Zone unknown";
    }
}

// The date goes along because local time and UTC can fall on different days: 01:00 on 2 May
// against 23:00 on 1 May is two hours ahead, not 22 behind.
ClockHour HourOf(const SYSTEMTIME& t) { return {t.wYear, t.wMonth, t.wDay, t.wHour}; }

std::string ZoneOffset() {
    SYSTEMTIME local = {}, utc = {};
    ::GetLocalTime(&local);
    ::GetSystemTime(&utc);
    return GmtOffsetText(UtcOffsetHours(HourOf(local), HourOf(utc)));
}

}  // namespace

CSetupPage6::CSetupPage6(SettingsRecord& values) : CSetupPage(IDD_OPTIONS_PGP, values) {}

// A refused path leaves PGPPath as it was. The time-out goes to m_timeOutSeconds and not to the
// record, which counts in milliseconds; OnOK converts it back.
void CSetupPage6::DoDataExchange(CDataExchange& dx) {
    if (dx.save) {
        std::string path = GetItemText(IDC_PGP_PATH);
        if (!FitsPgpFolder(path))
            dx.Fail(IDC_PGP_PATH, std::string("The path to PGP cannot hold a line break nor any of these characters:\n") +
                                      kPgpFolderCharacters);
        else
            values.PGPPath = path;
    } else {
        dx.Text(IDC_PGP_PATH, values.PGPPath);
    }
    dx.Number(IDC_PGP_TIMEOUT, m_timeOutSeconds, kShortestTimeOutSeconds, kLongestTimeOutSeconds);
}

BOOL CSetupPage6::OnInitDialog() {
    // Needed before the base class loads the page. Fractions are lost: 90500 ms shows as 90, and
    // OK then stores 90000.
    m_timeOutSeconds = values.PGPTimeOut / 1000;
    CSetupPage::OnInitDialog();
    SetItemText(IDC_PGP_ZONE_NAME, ZoneName());
    SetItemText(IDC_PGP_ZONE_OFFSET, ZoneOffset());
    return TRUE;
}

bool CSetupPage6::OnCommand(WORD id, WORD code, HWND control) {
    if (code != BN_CLICKED) return CSetupPage::OnCommand(id, code, control);
    if (id == IDC_PGP_BROWSE) {
        // As at start-up: a folder without pgp.exe is said at once and the browser comes back.
        CDirectoryDialog folder;
        folder.owner = SheetWindow();
        std::string chosen;
        while (folder.Browse(chosen, "Please select the location of PGP.")) {
            if (CheckChosenPgpFolder(SheetWindow(), chosen, ", or Cancel to keep the path as it is.")) {
                SetItemText(IDC_PGP_PATH, chosen);
                break;
            }
        }
        return true;
    }
    if (id == IDC_PGP_ZONE_EDIT) {
        ::ShellExecuteA(SheetWindow(), "open", "rundll32.exe", "shell32.dll,Control_RunDLL timedate.cpl", nullptr,
                        SW_SHOWNORMAL);
        return true;
    }
    return CSetupPage::OnCommand(id, code, control);
}

void CSetupPage6::OnOK() { values.PGPTimeOut = m_timeOutSeconds * 1000; }
