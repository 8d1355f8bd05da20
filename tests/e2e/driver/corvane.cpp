// Corvane-specific helpers: its names, its stored settings and a started Corvane.exe.
#include <windows.h>

#include "driver/gui_driver.h"

namespace corvane {

const char kMainTitle[] = "Corvane 1.42";
const char kDialogClass[] = "#32770";
const char kSettingsKey[] = "Software\\Quellmark\\Corvane\\corvane.exe";
const char kCompanyKey[] = "Software\\Quellmark";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kRunValue[] = "Corvane";
const char kMutexName[] = "Corvane.{7B2C5E90-3F14-12c7-B6D9-E2A05C1F8B37}";
const char kPgpPrompt[] = "Please select the location of PGP: the folder that holds pgp.exe.";

// CopyArmoredFiles, RestoreFileName, SaveSettingsOnExit, PrimaryUserIdsOnly, UseKeyIds,
// ShortFileNames and WrapSigned are on by default.
const DWORD kDefaultBoolean = Bit(4) | Bit(14) | Bit(19) | Bit(22) | Bit(24) | Bit(25) | Bit(29);

void WipeSettings() {
    gui::reg::DeleteTree(kCompanyKey);
    gui::reg::DeleteValue(kRunKey, kRunValue);
    // The open-file dialog starts in the folder last chosen in it, before the current directory.
    gui::reg::DeleteTree("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\LastVisitedMRU");
}

std::string PgpFolder() {
    std::string folder = gui::ShortDir("pgp");
    std::string target = folder + "\\pgp.exe";
    std::string stub = gui::ToWinPath(gui::Env("CORVANE_PGPSTUB"));
    if (stub.empty() || !gui::FileExists(stub)) {
        // Until the stand-in exists any small program will do: start-up only checks that it is there.
        char self[MAX_PATH] = {};
        ::GetModuleFileNameA(nullptr, self, sizeof self);
        stub = self;
    }
    ::CopyFileA(stub.c_str(), target.c_str(), FALSE);
    // Start-up makes PGP's configuration name Corvane's key rings, so there must be one.
    std::string config = folder + "\\config.txt";
    if (!gui::FileExists(config)) gui::WriteFileText(config, "# PGP configuration of the end-to-end tests\r\n");
    return folder + "\\";
}

bool StandInBuilt() {
    std::string stub = gui::ToWinPath(gui::Env("CORVANE_PGPSTUB"));
    return !stub.empty() && gui::FileExists(stub);
}

std::string FixtureRings() {
    std::string fixtures = gui::ToWinPath(gui::Env("CORVANE_FIXTURES"));
    if (fixtures.empty()) return std::string();
    std::string rings = fixtures + "\\pgp263\\rings";
    return gui::FileExists(rings + "\\pubring.pgp") ? rings : std::string();
}

std::string PgpFolderWithRings(const std::string& rings) {
    std::string folder = PgpFolder();
    for (const char* ring : {"pubring.pgp", "secring.pgp"})
        ::CopyFileA((rings + "\\" + ring).c_str(), (folder + ring).c_str(), FALSE);
    return folder;
}

std::string PrepareStandInRun(const std::string& workName, std::string& pgp, std::string& work) {
    if (!StandInBuilt()) return "the PGP stand-in is not built";
    std::string rings = FixtureRings();
    if (rings.empty()) return "PGP 2.6.3 fixtures not found (CORVANE_FIXTURES)";
    if (!gui::WaitUntil([] { return !InstanceRunning(); })) return "an earlier Corvane still runs";
    WipeSettings();
    pgp = PgpFolderWithRings(rings);
    ::DeleteFileA((pgp + "pgpstub.log").c_str());
    work = gui::FreshDir(workName);
    SeedPgpPath(pgp);
    gui::reg::WriteString(kSettingsKey, "DefaultFolder", work);
    gui::reg::WriteString(kSettingsKey, "DefaultUserID", "0x40B7B329");
    gui::reg::WriteDword(kSettingsKey, "PGPTimeOut", 20000);
    return std::string();
}

HWND WaitForRecipientList(DWORD pid, HWND& list) {
    gui::WindowQuery query;
    query.pid = pid;
    query.title = "Recipient";
    HWND dialog = gui::WaitForWindow(query);
    list = dialog ? gui::Child(dialog, 1090) : nullptr;
    if (!list || !gui::WaitUntil([&] { return gui::ListViewCount(list) > 0; })) return nullptr;
    return dialog;
}

std::string ReadAndCloseResults(DWORD pid, const std::string& title) {
    gui::WindowQuery query;
    query.pid = pid;
    query.title = title;
    HWND results = gui::WaitForWindow(query);
    if (!results) return "<no results window>";
    std::string text = gui::TextOf(gui::Child(results, 1064));
    gui::ClickChild(results, IDOK);
    gui::WaitForNoWindow(query);
    return text;
}

bool SeedPgpPath(const std::string& folder) { return gui::reg::WriteString(kSettingsKey, "PGPPath", folder); }

bool SeedBoolean(DWORD value) { return gui::reg::WriteDword(kSettingsKey, "Boolean", value); }

bool InstanceRunning() {
    HANDLE mutex = ::OpenMutexA(SYNCHRONIZE, FALSE, kMutexName);
    if (!mutex) return false;
    ::CloseHandle(mutex);
    return true;
}

int TrayIconCount() {
    gui::WindowQuery query;
    query.className = "__winex11_standalone_tray";
    int count = 0;
    for (HWND tray : gui::FindWindows(query))
        for (HWND icon : gui::Children(tray))
            if (gui::ClassOf(icon) == "__winex11_tray_icon" && ::IsWindowVisible(icon)) ++count;
    return count;
}

App::~App() {
    if (m_process.Running()) Close();
}

bool App::Start(gui::StartOptions options, bool alongside) {
    if (options.exe.empty()) options.exe = gui::BinDir() + "\\Corvane.exe";
    if (options.currentDir.empty()) options.currentDir = gui::BinDir();
    if (!options.setEnv.count("PGPPATH")) options.unsetEnv.push_back("PGPPATH");
    // An earlier Corvane may still be on its way out.
    if (!alongside && !gui::WaitUntil([] { return !InstanceRunning(); })) return false;
    m_main = nullptr;
    return m_process.Start(options);
}

HWND App::WaitMainWindow(DWORD timeoutMs) {
    gui::WindowQuery query;
    query.pid = m_process.Pid();
    query.title = kMainTitle;
    query.className = kDialogClass;
    m_main = gui::WaitForWindow(query, timeoutMs);
    return m_main;
}

bool App::WaitVisible(DWORD timeoutMs) {
    DWORD start = ::GetTickCount();
    if (!m_main && !WaitMainWindow(timeoutMs)) return false;
    DWORD spent = ::GetTickCount() - start;
    HWND main = m_main;
    return gui::WaitUntil([main] { return gui::IsShown(main); }, spent < timeoutMs ? timeoutMs - spent : 0);
}

bool App::StartReady(gui::StartOptions options) { return Start(std::move(options)) && WaitVisible(); }

bool App::Close(DWORD timeoutMs) {
    if (!m_process.Started()) return true;
    if (!m_main || !::IsWindow(m_main)) WaitMainWindow(1000);
    bool clean = m_process.End(m_main, timeoutMs);
    m_process.Release();
    m_main = nullptr;
    return clean;
}

}  // namespace corvane
