// The real Corvane.exe with the real engine: a fixture that copies the demo PGP folder (the adapter,
// GnuPG 1.4 and the demo key pairs) into a short folder of the test's own and works Corvane's
// dialogs as a user would.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/gui_driver.h"

namespace real_engine {

using corvane::Bit;

constexpr WORD kEncrypt = 32785;
constexpr WORD kEncryptSign = 32786;
constexpr WORD kDecrypt = 32787;
constexpr WORD kSignOrCheck = 32788;
constexpr WORD kPublicKeyRing = 32841;
constexpr WORD kPrivateKeyRing = 32842;
constexpr WORD kGenerateKey = 32778;
constexpr UINT kExtractKey = 32840;
constexpr UINT kRemoveKey = 32822;
constexpr UINT kSignKey = 32823;
constexpr UINT kEditTrust = 32824;
constexpr UINT kDisableKey = 32821;
constexpr UINT kEnableKey = 32820;
constexpr WORD kFileEncrypt = 32794;
constexpr WORD kFileDecrypt = 32795;
constexpr WORD kFileSign = 32830;
constexpr WORD kFileCheck = 32831;
constexpr int kRecipientList = 1090;
constexpr int kPassPhraseEdit = 1044;
constexpr int kPassPhrasePrompt = 1150;
constexpr int kBitLeaveTempFiles = 9;
constexpr int kBitSavePassPhrase = 20;

const char kDemoUser[] = "Corvane Demo <demo@corvane.example>";
const char kDemoPass[] = "corvane demo";
const char kSecondPass[] = "second demo";

// Copies every file of one folder into another (no sub-folders).
inline bool CopyFolder(const std::string& from, const std::string& to) {
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((from + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        ok = ::CopyFileA((from + "\\" + data.cFileName).c_str(), (to + "\\" + data.cFileName).c_str(), FALSE) && ok;
    } while (::FindNextFileA(find, &data));
    ::FindClose(find);
    return ok;
}

// The files of a folder that hold the text.
inline std::vector<std::string> FilesHolding(const std::string& folder, const std::string& text) {
    std::vector<std::string> found;
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return found;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string content;
        if (gui::ReadFileText(folder + "\\" + data.cFileName, content) && content.find(text) != std::string::npos)
            found.push_back(data.cFileName);
    } while (::FindNextFileA(find, &data));
    ::FindClose(find);
    return found;
}

class RealEngine : public testing::Test {
protected:
    void SetUp() override {
        std::string demo = gui::ToWinPath(gui::Env("CORVANE_PGP_DEMO"));
        if (demo.empty() || !gui::FileExists(demo + "\\gpg.exe")) {
            std::string reason;
            gui::ReadFileText(gui::ToWinPath(gui::Env("CORVANE_ENGINE_DIR")) + "\\unavailable.txt", reason);
            GTEST_SKIP() << "the PGP engine is not built here: " << (reason.empty() ? "no gpg.exe" : reason);
        }
        if (!corvane::StandInBuilt()) GTEST_SKIP() << "the PGP stand-in (the console helper) is not built";
        ASSERT_TRUE(corvane::NoEarlierInstance()) << "an earlier Corvane still runs";
        corvane::WipeSettings();
        // On the prefix's drive C, whose path stays short wherever the tree is.
        pgp = gui::FreshShortDir("engine-pgp");
        work = gui::FreshDir("e2e-engine-work");
        ASSERT_TRUE(CopyFolder(demo, pgp));
        corvane::SeedPgpPath(pgp + "\\");
        gui::reg::WriteString(corvane::kSettingsKey, "DefaultFolder", work);
        gui::reg::WriteDword(corvane::kSettingsKey, "PGPTimeOut", 60000);
        corvane::SeedBoolean(corvane::kDefaultBoolean | Bit(kBitSavePassPhrase));
    }
    void TearDown() override {
        app.Close();
        corvane::WipeSettings();
    }
    // heldPassPhrase: handed over in PGPPASS, so Corvane asks for none.
    void Start(const char* heldPassPhrase) {
        gui::StartOptions options;
        if (heldPassPhrase) options.setEnv["PGPPASS"] = heldPassPhrase;
        else options.unsetEnv.push_back("PGPPASS");
        ASSERT_TRUE(app.StartReady(options));
    }
    std::string Clipboard() {
        std::string text;
        return gui::GetClipboardText(text) ? text : "<no text>";
    }
    bool ClipboardStartsWith(const std::string& head) {
        return gui::WaitUntil([&] { return Clipboard().compare(0, head.size(), head) == 0; }, 60000);
    }
    HWND Wait(const char* title) {
        gui::WindowQuery query;
        query.pid = app.Pid();
        query.title = title;
        query.visibleOnly = true;
        return gui::WaitForWindow(query, 30000);
    }
    // Chooses the recipient whose user ID holds the text in the "Recipient" dialog (or the
    // signer in the "Sender" dialog).
    void ChooseRecipient(const std::string& who, const char* title = "Recipient") {
        HWND dialog = Wait(title);
        ASSERT_TRUE(dialog) << "no " << title << " dialog";
        HWND list = gui::Child(dialog, kRecipientList);
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(list) > 0; }));
        std::vector<std::vector<std::string>> rows = gui::ReadListView(list);
        int row = -1;
        for (size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].empty() && rows[i][0].find(who) != std::string::npos) row = static_cast<int>(i);
        ASSERT_GE(row, 0) << who << " is not listed";
        ASSERT_TRUE(gui::SelectListViewRow(list, row));
        ASSERT_TRUE(gui::ClickChild(dialog, IDOK));
    }
    // Closes the window with that button and waits until it has gone.
    void CloseWith(HWND window, int button, const char* title) {
        gui::ClickChild(window, button);
        gui::WindowQuery query;
        query.pid = app.Pid();
        query.title = title;
        gui::WaitForNoWindow(query);
    }
    // The "Check signature" window's text; closed with OK.
    std::string ReadResults() {
        HWND results = Wait("Check signature");
        if (!results) return "<no results window>";
        std::string text = gui::TextOf(gui::Child(results, 1064));
        CloseWith(results, IDOK, "Check signature");
        return text;
    }
    // Commands are refused while a PGP run lasts: the next one waits for its end.
    // Ended once Corvane has taken the end in, too: until then a command is refused as during the run.
    bool RunEnded() { return corvane::WaitRunTakenIn(app.Pid(), app.Main(), 60000); }
    // The open-file dialog with that title, answered with the name.
    void ChooseFile(const char* title, const std::string& name) {
        HWND dialog = Wait(title);
        ASSERT_TRUE(dialog) << "no \"" << title << "\" file dialog";
        ASSERT_TRUE(gui::FillOpenFileDialog(dialog, name));
        gui::WindowQuery query;
        query.pid = app.Pid();
        query.title = title;
        ASSERT_TRUE(gui::WaitForNoWindow(query));
    }
    // A clipboard change reaches Corvane's viewer before the next command.
    void LetTheViewerSee() { gui::Sleep(400); }
    // Encrypts the text on the clipboard to a recipient; the armored result, or "" on failure.
    std::string EncryptTo(const std::string& text, const std::string& who) {
        if (!gui::SetClipboardText(text)) return "";
        gui::PostCommand(app.Main(), kEncrypt);
        ChooseRecipient(who);
        return ClipboardStartsWith("-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3i\r\n") ? Clipboard() : "";
    }
    std::string EncryptToSecond(const std::string& text) { return EncryptTo(text, "Second Demo"); }
    // The rows of a key ring window (user ID, key ID, trust, size), which is then closed.
    std::vector<std::vector<std::string>> KeyRingRows(WORD command, const char* title, size_t count) {
        gui::PostCommand(app.Main(), command);
        HWND window = Wait(title);
        if (!window) return {};
        HWND list = gui::Child(window, kRecipientList);
        gui::WaitUntil([&] { return gui::ListViewCount(list) == static_cast<int>(count); });
        std::vector<std::vector<std::string>> rows = gui::ReadListView(list);
        CloseWith(window, IDCANCEL, title);
        return rows;
    }
    // Decrypts the clipboard, typing the pass phrase into Corvane's dialog.
    void DecryptWith(const std::string& passPhrase) {
        LetTheViewerSee();
        gui::PostCommand(app.Main(), kDecrypt);
        HWND dialog = Wait("Pass phrase");
        ASSERT_TRUE(dialog) << "no pass phrase dialog";
        ASSERT_TRUE(gui::SetTextOf(gui::Child(dialog, kPassPhraseEdit), passPhrase));
        ASSERT_TRUE(gui::ClickChild(dialog, IDOK));
    }

    // The console of the last key command has gone, so the next one's is the only one.
    bool ConsoleClosed() {
        return gui::WaitUntil([&] { return gui::ChildProcesses(app.Pid(), "cmd.exe").empty(); }, 30000);
    }
    // The row of the demo folder's Otto in a key list, or -1.
    static int RowOf(HWND list, const std::string& userId) {
        std::vector<std::vector<std::string>> rows = gui::ReadListView(list);
        for (size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].empty() && rows[i][0] == userId) return static_cast<int>(i);
        return -1;
    }
    static int OttoRow(HWND list) { return RowOf(list, "Otto Outsider <otto@corvane.example>"); }
    static std::string TrustOf(const std::vector<std::vector<std::string>>& rows, const std::string& userId) {
        for (const auto& row : rows)
            if (row.size() > 2 && row[0] == userId) return row[2];
        return "<no row>";
    }
    // Runs the command on the user ID's row in a newly opened public key ring window, typing the
    // answers into its console; the rows the window shows once it has read the ring again and
    // the key's trust is the one given.
    std::vector<std::vector<std::string>> OnRow(const std::string& userId, UINT command, const std::string& answers,
                                                const std::string& trust) {
        gui::PostCommand(app.Main(), kPublicKeyRing);
        HWND window = Wait("Public key ring");
        HWND list = window ? gui::Child(window, kRecipientList) : nullptr;
        std::vector<std::vector<std::string>> rows;
        if (!list || !gui::WaitUntil([&] { return RowOf(list, userId) >= 0; })) return rows;
        EXPECT_TRUE(gui::ChooseOnRow(app.Pid(), window, list, RowOf(list, userId), command)) << command;
        EXPECT_TRUE(corvane::TypeIntoConsole(app.Pid(), answers, 60000));
        EXPECT_TRUE(corvane::AnswerBatchPause(app.Pid(), 60000));
        EXPECT_TRUE(ConsoleClosed());
        // The window reads the ring again once the run has ended; a row read while the list is
        // being refilled may still be blank.
        auto settled = [&] {
            rows = gui::ReadListView(list);
            for (const auto& row : rows)
                if (row.empty() || row[0].empty()) return false;
            return TrustOf(rows, userId) == trust;
        };
        gui::WaitUntil(settled, 30000);
        CloseWith(window, IDCANCEL, "Public key ring");
        return rows;
    }
    // Adds the demo folder's otto.asc from the clipboard ("PGP key found", Yes, the console's pause).
    void AddOtto(std::string& block) {
        ASSERT_TRUE(gui::ReadFileText(pgp + "\\otto.asc", block));
        ASSERT_TRUE(gui::SetClipboardText("Here is my key:\r\n" + block));
        LetTheViewerSee();
        gui::PostCommand(app.Main(), kEncrypt);
        gui::MessageBoxInfo box;
        ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box, 30000));
        EXPECT_EQ(box.caption, "PGP key found");
        ASSERT_TRUE(gui::AnswerMessageBox(box.window, IDYES));
        // The key is added in a console that waits for a key press at the end.
        EXPECT_TRUE(corvane::AnswerBatchPause(app.Pid(), 60000));
        ASSERT_TRUE(RunEnded());
    }

    corvane::App app;
    std::string pgp, work;
};

}  // namespace real_engine
