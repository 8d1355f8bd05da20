// A started Corvane with PGP's stand-in for the tests of the taskbar icon, the hot key, the
// clipboard chain and dropped files: the stand-in decrypts, clear-signs and checks whatever it is
// given, and every run it makes is recorded.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "driver/gui_driver.h"
#include "pgpstub_log.h"

namespace shell_test {

using Strings = std::vector<std::string>;

constexpr WORD kShowWindow = 117;
constexpr WORD kEncrypt = 32785;
constexpr WORD kEncryptSign = 32786;
constexpr WORD kDecrypt = 32787;
constexpr WORD kSignOrCheck = 32788;
constexpr int kBitIgnoreKeys = 7;
constexpr int kBitSavePassPhrase = 20;

const char kArmored[] =
    "-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3i\r\n\r\nhIwDQLezKQ==\r\n-----END PGP MESSAGE-----\r\n";
const char kSigned[] =
    "-----BEGIN PGP SIGNED MESSAGE-----\r\n\r\nmeet at noon\r\n-----BEGIN PGP SIGNATURE-----\r\n"
    "Version: 2.6.3i\r\n\r\niQBV\r\n-----END PGP SIGNATURE-----\r\n";
const char kDecrypted[] = "the plan\r\n";

// The path as the batch line carries it with ShortFileNames on: short and in lower case.
inline std::string ShortLower(const std::string& path) {
    char buffer[MAX_PATH] = {};
    DWORD n = ::GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    std::string out = n > 0 && n < sizeof buffer ? std::string(buffer, n) : path;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// What each kind of run looks like on the stand-in's command line.
const Strings kDecryptArgs = {"m.tmp", "-o", "m.txt", "+batchmode"};
const Strings kCheckArgs = {"m.tmp", "-o", "m.asc", "+batchmode"};
const Strings kClearSignArgs = {"-sta", "m.tmp", "-u", "0x40B7B329", "+batchmode"};

class ShellTest : public testing::Test {
protected:
    void SetUp() override {
        std::string skip = corvane::PrepareStandInRun("e2e-shell-work", pgp, work);
        if (skip == "an earlier Corvane still runs") FAIL() << skip;
        if (!skip.empty()) GTEST_SKIP() << skip;
        std::string signedText = StubEscape(kSigned);
        gui::WriteFileText(pgp + "pgpstub.txt",
                           "quiet\nwhen m.tmp -o m.txt\nwrite m.txt " + StubEscape(kDecrypted) +
                               "\nplaintext m.txt\nwhen -sta\nwrite m.asc " + signedText +
                               "\nwhen m.tmp -o m.asc\nout Good signature from user \"Alice Admin\".\n"
                               "plaintext m.asc\nwhen\n");
    }
    void TearDown() override {
        if (app.Pid()) gui::CloseMenus(app.Pid());
        app.Close();
        corvane::WipeSettings();
        ::DeleteFileA((pgp + "pgpstub.txt").c_str());
    }
    // Starts Corvane with the default Boolean bits plus extraBits less clearBits; the pass phrase
    // comes from the environment, so no pass phrase dialog appears.
    void Start(DWORD extraBits = 0, bool visible = true, DWORD clearBits = 0) {
        corvane::SeedBoolean((corvane::kDefaultBoolean | corvane::Bit(kBitSavePassPhrase) | extraBits) & ~clearBits);
        gui::StartOptions options;
        options.setEnv["PGPPASS"] = "alice secret";
        if (visible) {
            ASSERT_TRUE(app.StartReady(options));
        } else {
            ASSERT_TRUE(app.Start(options));
            ASSERT_NE(app.WaitMainWindow(), nullptr);
        }
        ASSERT_TRUE(gui::WaitUntil([] { return corvane::TrayIconWindow() != nullptr; })) << "no taskbar icon";
    }
    std::vector<StubRun> Runs() {
        std::string log;
        if (!gui::ReadFileText(pgp + "pgpstub.log", log)) return {};
        return ParseStubLog(log);
    }
    bool WaitRuns(size_t count) {
        return gui::WaitUntil([&] { return Runs().size() >= count; });
    }
    std::string Clipboard() {
        std::string text;
        return gui::GetClipboardText(text) ? text : "<no text>";
    }
    // Puts text on the clipboard (empty: no text at all) and waits until Corvane's tip has heard
    // of it through the viewer chain.
    bool SetClipboard(const std::string& text, const std::string& tipWhenHidden) {
        bool set = text.empty() ? gui::EmptyClipboardNow() : gui::SetClipboardText(text);
        return set && gui::WaitUntil([&] { return corvane::MoveOverTrayIcon() && corvane::TrayTip() == tipWhenHidden; });
    }
    bool Visible() { return ::IsWindowVisible(app.Main()) != FALSE; }
    corvane::App app;
    std::string pgp, work;
};

}  // namespace shell_test
