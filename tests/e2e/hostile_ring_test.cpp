// A public key ring whose user IDs try to break out of PGP's command line: encrypting to all of
// them with "Use key IDs" off hands PGP exactly one argument per key, and nothing else runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "driver/gui_driver.h"
#include "pgpstub_log.h"
#include "test_rings.h"

namespace {

constexpr WORD kEncrypt = 32785;
constexpr int kBitUseKeyIds = 24;

using Strings = std::vector<std::string>;

struct HostileKey {
    unsigned keyId;
    std::string userId;
    std::string argument;  // what PGP must receive for it
};

const HostileKey kKeys[] = {
    {0x0BADC0DE, "Mallory\" +batchmode & copy m.tmp stolen.txt & \"<m@example.org>", "0x0BADC0DE"},
    {0x0000B0B1, "Trailing Backslash <tb@example.org> C:\\docs\\", "Trailing Backslash <tb@example.org> C:\\docs\\"},
    {0x0000EEEE, "Eve cmd /c echo %PGPPASS%>pp.txt <eve@example.org>", "Eve cmd /c echo %PGPPASS%>pp.txt <eve@example.org>"},
    {0x0000CA01, "Carol \"the boss\" ^& calc <carol@example.org>", "0x0000CA01"},
    // PGP would read these as options: another key ring, or a key removal.
    {0x0000E111, "+pubring=C:\\evil\\pubring.pgp", "0x0000E111"},
    {0x0000E112, "-kr", "0x0000E112"},
};

std::string BuildRing() {
    std::string ring;
    for (const HostileKey& k : kKeys) ring += PublicKeyRingEntry(k.keyId, k.userId);
    return ring;
}

// Forty keys with user IDs of 245 characters, one of them ending in a command: together longer
// than the line cmd reads.
std::string LongUserIdRing() {
    std::string ring;
    for (unsigned i = 0; i < 40; ++i) {
        std::string userId = "Long " + std::to_string(i) + " <long@example.org> ";
        if (i == 39) userId += "& echo INJECTED>C:\\inj.txt & ";
        userId.insert(5, 245 - userId.size(), 'x');
        ring += PublicKeyRingEntry(0x00010000u + i, userId);
    }
    return ring;
}

class HostileRing : public testing::Test {
protected:
    void SetUp() override {
        std::string skip = corvane::PrepareStandInRun("e2e-hostile-ring-work", pgp, work);
        if (!skip.empty()) GTEST_SKIP() << skip;
        ::SetFileAttributesA((pgp + "pubring.pgp").c_str(), FILE_ATTRIBUTE_NORMAL);  // a copied ring may be read-only
        ASSERT_TRUE(gui::WriteFileText(pgp + "pubring.pgp", BuildRing()));
        gui::reg::WriteString(corvane::kSettingsKey, "DefaultUserID", "");  // no default user among the recipients
        corvane::SeedBoolean(corvane::kDefaultBoolean & ~corvane::Bit(kBitUseKeyIds));
        gui::WriteFileText(pgp + "pgpstub.txt",
                           "quiet\nwrite m.asc -----BEGIN PGP MESSAGE-----\\r\\n\\r\\nhIwD\\r\\n-----END PGP MESSAGE-----\\r\\n\n");
    }
    void TearDown() override {
        app.Close();
        corvane::WipeSettings();
        ::DeleteFileA((pgp + "pgpstub.txt").c_str());
        // The next tests get the sample rings back.
        corvane::PgpFolderWithRings(corvane::SampleRings());
    }
    std::vector<StubRun> Runs() {
        std::string log;
        if (!gui::ReadFileText(pgp + "pgpstub.log", log)) return {};
        return ParseStubLog(log);
    }
    // Encrypts the clipboard to every key of the ring; returns how many were chosen.
    int EncryptToAllKeys(size_t ringKeys) {
        if (!gui::SetClipboardText("the plain text\r\n")) return -1;
        gui::PostCommand(app.Main(), kEncrypt);
        HWND list = nullptr;
        HWND dialog = corvane::WaitForRecipientList(app.Pid(), list);
        if (!dialog || !gui::WaitUntil([&] { return gui::ListViewCount(list) >= static_cast<int>(ringKeys); }))
            return -1;
        std::vector<std::vector<std::string>> rows = gui::ReadListView(list);
        int keys = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].size() < 2 || rows[i][1].empty()) continue;  // group rows have no key ID
            if (!gui::SelectListViewRow(list, static_cast<int>(i), keys == 0)) return -1;
            ++keys;
        }
        return gui::ClickChild(dialog, IDOK) ? keys : -1;
    }

    corvane::App app;
    std::string pgp, work;
};

TEST_F(HostileRing, EveryKeyIsOneArgumentAndNothingElseRuns) {
    ASSERT_TRUE(app.StartReady());
    ASSERT_EQ(EncryptToAllKeys(std::size(kKeys)), static_cast<int>(std::size(kKeys)));

    ASSERT_TRUE(gui::WaitUntil([&] { return Runs().size() == 1 && !gui::FileExists(work + "\\m.tmp"); }));
    ::Sleep(500);  // time for anything a broken-out command line would have started
    std::vector<StubRun> runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    Strings args = runs[0].args;
    ASSERT_GE(args.size(), 3u);
    EXPECT_EQ(args[0], "-eat");
    EXPECT_EQ(args[1], "m.tmp");
    EXPECT_EQ(args.back(), "+batchmode");
    Strings recipients(args.begin() + 2, args.end() - 1), expected;
    for (const HostileKey& k : kKeys) expected.push_back(k.argument);
    std::sort(recipients.begin(), recipients.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(recipients, expected);
    for (const char* name : {"stolen.txt", "pp.txt"}) {
        EXPECT_FALSE(gui::FileExists(work + "\\" + name)) << name;
        EXPECT_FALSE(gui::FileExists(pgp + name)) << name;
    }
}

TEST_F(HostileRing, RecipientsTooLongForOneLineAreRefusedBeforeAnyFileIsWritten) {
    ASSERT_TRUE(gui::WriteFileText(pgp + "pubring.pgp", LongUserIdRing()));
    ::DeleteFileA("C:\\inj.txt");
    ASSERT_TRUE(app.StartReady());
    ASSERT_EQ(EncryptToAllKeys(40), 40);

    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box)) << "no message";
    EXPECT_EQ(box.caption, "Corvane Error");
    EXPECT_NE(box.text.find("8191"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("fewer recipients"), std::string::npos) << box.text;
    gui::AnswerMessageBox(box.window, IDOK);
    ::Sleep(500);
    EXPECT_TRUE(Runs().empty());
    EXPECT_FALSE(gui::FileExists(work + "\\m.tmp"));
    EXPECT_FALSE(gui::FileExists(work + "\\proceed.bat"));
    EXPECT_FALSE(gui::FileExists("C:\\inj.txt"));
}

}  // namespace
