// Today's (version 4) keys in the real Corvane.exe with PGP's stand-in: listed from their own ring
// beside PGP 2.6's, an expired one refused as a recipient, a chosen one named on the batch line by
// its whole fingerprint, and today's ".gpg" files dropped on the main window.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modern_rings.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;
using namespace modern_rings;

constexpr WORD kPublicKeyRing = 32841;
constexpr WORD kFingerprint = 32827;
constexpr int kList = 1090;

const uint32_t kCreated = 1577836800;  // 2020
const std::string kEddie = EdDsaKeyBody(kCreated, 0xED);
const std::string kRita = RsaKeyBody(kCreated, 2048, 0x41);
const std::string kOld = EdDsaKeyBody(kCreated, 0x01D);

std::string TodaysRing() {
    ModernKeyData old{kOld, {"Old Expired <old@example.org>"}, 365 * 86400};
    return ModernKeyBlock({kEddie, {"Eddie Today <ed@example.org>"}}) +
           ModernKeyBlock({kRita, {"Rita Rsa <rita@example.org>"}}) + ModernKeyBlock(old);
}

std::string ShortId(const std::string& body) { return "0x" + FingerprintId(body).substr(34); }

class TodaysKeys : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(gui::WriteFileText(pgp + "pubring.gpg", TodaysRing()));
    }
    void TearDown() override {
        ShellTest::TearDown();
        ::DeleteFileA((pgp + "pubring.gpg").c_str());
    }
    int RowOf(HWND list, const std::string& userIdStart) {
        std::vector<Strings> rows = gui::ReadListView(list);
        for (size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].empty() && rows[i][0].rfind(userIdStart, 0) == 0) return static_cast<int>(i);
        return -1;
    }
    std::string NextMessage(int button = IDOK) { return gui::AnswerNextMessageBox(app.Pid(), button); }
};

TEST_F(TodaysKeys, TheKeyRingWindowListsThemAfterPgp26sKeysAndTheFingerprintGoesWhole) {
    gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nwhen -kvc\nout Key fingerprint = " + FingerprintId(kEddie).substr(2) + "\n");
    Start();
    gui::PostCommand(app.Main(), kPublicKeyRing);
    HWND window = gui::WaitForShownWindow(app.Pid(), "Public key ring");
    ASSERT_TRUE(window);
    HWND list = gui::Child(window, kList);
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(list) == 11; })) << gui::ListViewCount(list);
    std::vector<Strings> rows = gui::ReadListView(list);
    EXPECT_EQ(rows[0][1], "0x25E49B99");  // PGP 2.6's keys first, as before
    // A fifth column names the kind, as the icons of disabled and revoked keys cannot.
    EXPECT_EQ(rows[0].size(), 5u);
    EXPECT_EQ(rows[0].back(), "PGP 2.6");
    EXPECT_EQ(rows[8], (Strings{"Eddie Today <ed@example.org>", ShortId(kEddie), "Undefined", "255", "v4"}));
    EXPECT_EQ(rows[9], (Strings{"Rita Rsa <rita@example.org>", ShortId(kRita), "Undefined", "2048", "v4"}));
    EXPECT_EQ(rows[10], (Strings{"Old Expired <old@example.org>", ShortId(kOld), "Undefined", "255", "v4"}));
    // Their own icons: today's public key, and the expired one.
    EXPECT_EQ(gui::ListViewImage(list, 0), 0);
    EXPECT_EQ(gui::ListViewImage(list, 8), 5);
    EXPECT_EQ(gui::ListViewImage(list, 9), 5);
    EXPECT_EQ(gui::ListViewImage(list, 10), 7);

    // "Fingerprint" asks PGP about the key by its whole fingerprint, never its short key ID.
    ASSERT_TRUE(gui::ChooseOnRow(app.Pid(), window, list, 8, kFingerprint));
    ASSERT_TRUE(WaitRuns(1));
    ASSERT_GE(Runs()[0].args.size(), 2u);
    EXPECT_EQ(Runs()[0].args[0], "-kvc");
    EXPECT_EQ(Runs()[0].args[1], FingerprintId(kEddie));
    std::string report = corvane::ReadAndCloseResults(app.Pid(), "Key fingerprint");
    EXPECT_NE(report.find(FingerprintId(kEddie).substr(2)), std::string::npos) << report;
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::IsShown(window); }));
    ASSERT_TRUE(gui::ClickChild(window, IDCANCEL));
}

TEST_F(TodaysKeys, AnExpiredKeyIsRefusedAsARecipientAndAChosenOneGoesByItsFingerprint) {
    gui::WriteFileText(pgp + "pgpstub.txt", std::string("quiet\nwrite m.asc ") + StubEscape(kArmored) + "\n");
    Start();
    ASSERT_TRUE(gui::SetClipboardText("Hello Eddie,\r\nthe plan stands.\r\n"));
    gui::PostCommand(app.Main(), kEncrypt);
    HWND list = nullptr;
    HWND dialog = corvane::WaitForRecipientList(app.Pid(), list);
    ASSERT_TRUE(dialog) << "no recipient dialog with keys";
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(list) == 11; }));

    int old = RowOf(list, "Old Expired");
    ASSERT_GE(old, 0);
    ASSERT_TRUE(gui::SelectListViewRow(list, old));
    ASSERT_TRUE(gui::ClickChild(dialog, IDOK));
    EXPECT_EQ(NextMessage(), "This key has expired and cannot be used to encrypt:\nOld Expired <old@example.org> (" +
                                 ShortId(kOld) + ")\nChoose another key, or ask its owner for a renewed one.");
    // The dialog stays for another choice; nothing ran.
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::IsShown(dialog); }));
    EXPECT_TRUE(Runs().empty());

    int eddie = RowOf(list, "Eddie Today");
    ASSERT_GE(eddie, 0);
    ASSERT_TRUE(gui::SelectListViewRow(list, eddie));
    ASSERT_TRUE(gui::ClickChild(dialog, IDOK));
    ASSERT_TRUE(WaitRuns(1));
    EXPECT_EQ(Runs()[0].args, (Strings{"-eat", "m.tmp", FingerprintId(kEddie), "+batchmode"}));
    EXPECT_TRUE(gui::WaitUntil([&] { return Clipboard() == kArmored; }));
}

TEST_F(TodaysKeys, DroppedGpgFilesAreAddedOrDecryptedAsTheirFirstPacketSays) {
    std::string folder = gui::FreshDir("e2e-drop-gpg");
    auto file = [&](const std::string& name, const std::string& bytes) {
        std::string path = folder + "\\" + name;
        gui::WriteFileText(path, bytes);
        return path;
    };
    std::string publicKey = file("eddie.gpg", ModernKeyBlock({kEddie, {"Eddie Today <ed@example.org>"}}));
    std::string secretKey = file("mine.gpg", ModernKeyBlock({kRita, {"Rita Rsa <rita@example.org>"}, 0, false, true}));
    std::string junk = file("junk.gpg", "not OpenPGP at all\r\n");
    std::string letter = file("letter.gpg", Bytes({0x84, 0x0C, 3}) + std::string(12, 'x'));
    // A key pair as today's programs export it: the private block after the public one.
    std::string pair = file("pair.asc", "-----BEGIN PGP PUBLIC KEY BLOCK-----\r\n\r\nmDMEZ\r\n"
                                        "-----END PGP PUBLIC KEY BLOCK-----\r\n-----BEGIN PGP PRIVATE KEY BLOCK-----\r\n"
                                        "\r\nlFgEZ\r\n-----END PGP PRIVATE KEY BLOCK-----\r\n");
    Start();
    ASSERT_TRUE(gui::DropFiles(app.Main(), {publicKey, secretKey, junk, pair, letter}));

    ASSERT_TRUE(WaitRuns(1));
    EXPECT_EQ(Runs()[0].args, (Strings{"-ka", ShortLower(publicKey)}));
    EXPECT_TRUE(corvane::AnswerConsolePause(app.Pid()));
    // A secret key is added only once the warning is answered.
    std::string warning = NextMessage(IDYES);
    EXPECT_EQ(warning.substr(0, warning.find('\n')), "PGP private key was found in " + ShortLower(secretKey) + ".");
    EXPECT_NE(warning.find("It holds a secret key"), std::string::npos) << warning;
    ASSERT_TRUE(WaitRuns(2));
    EXPECT_EQ(Runs()[1].args, (Strings{"-ka", ShortLower(secretKey)}));
    EXPECT_TRUE(corvane::AnswerConsolePause(app.Pid()));
    EXPECT_EQ(NextMessage(), "This file holds neither an OpenPGP message nor a key:\n" + ShortLower(junk) +
                                 "\nNothing was done with it.");
    warning = NextMessage(IDYES);
    EXPECT_EQ(warning.substr(0, warning.find('\n')), "PGP private key was found in " + ShortLower(pair) + ".");
    ASSERT_TRUE(WaitRuns(3));
    EXPECT_EQ(Runs()[2].args, (Strings{"-ka", ShortLower(pair)}));
    EXPECT_TRUE(corvane::AnswerConsolePause(app.Pid()));
    ASSERT_TRUE(WaitRuns(4));
    EXPECT_EQ(Runs()[3].args, (Strings{"-p", ShortLower(letter), "+batchmode"}));
}

// A private key block on the clipboard is offered as a key to add, with the warning first; PGP
// gets the block alone.
TEST_F(TodaysKeys, APrivateKeyBlockOnTheClipboardIsAddedAfterTheWarning) {
    const std::string block =
        "-----BEGIN PGP PRIVATE KEY BLOCK-----\r\n\r\nlFgEXhM1gBYJKwYBBAHaRw8BAQdA\r\n=Ab3x\r\n"
        "-----END PGP PRIVATE KEY BLOCK-----\r\n";
    gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nsave m.tmp seen.tmp\n");
    ::DeleteFileA((pgp + "seen.tmp").c_str());
    Start();
    ASSERT_TRUE(gui::SetClipboardText("my key, as you asked:\r\n" + block + "bye\r\n"));
    gui::PostCommand(app.Main(), kEncrypt);
    std::string caption;
    std::string warning = gui::AnswerNextMessageBox(app.Pid(), IDYES, &caption);
    EXPECT_EQ(caption, "PGP key found");
    EXPECT_EQ(warning,
              "PGP private key was found on clipboard.\nIt holds a secret key: anyone with a copy of it can read your "
              "messages and sign in your name.\nKeep it to yourself, and remove the copy once it is added.\n"
              "Do you want to add it to your key ring?");
    ASSERT_TRUE(WaitRuns(1));
    EXPECT_EQ(Runs()[0].args, (Strings{"-ka", "m.tmp"}));
    EXPECT_TRUE(corvane::AnswerConsolePause(app.Pid()));
    std::string seen;
    EXPECT_TRUE(gui::WaitUntil([&] { return gui::ReadFileText(pgp + "seen.tmp", seen); }));
    EXPECT_EQ(seen, block.substr(0, block.size() - 1));
    // The file that held the secret key is gone from the work folder.
    EXPECT_TRUE(gui::WaitUntil([&] { return !gui::FileExists(work + "\\m.tmp"); }));
}

}  // namespace
