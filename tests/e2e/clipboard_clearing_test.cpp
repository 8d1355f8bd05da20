// Decrypted text on the real clipboard: gone after the seconds the options give and when Corvane
// ends, unless the user copied something else meanwhile.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "driver/gui_driver.h"

namespace {

using corvane::Bit;

constexpr WORD kDecrypt = 32787;
constexpr int kBitSavePassPhrase = 20;
constexpr int kBitClearDecrypted = 30;

const char kArmored[] =
    "-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3i\r\n\r\nhIwDQLezKQ==\r\n-----END PGP MESSAGE-----\r\n";
const char kPlain[] = "The plan.\r\n";

class ClipboardClearing : public testing::Test {
protected:
    void SetUp() override {
        std::string skip = corvane::PrepareStandInRun("e2e-clipboard-clearing", pgp, work);
        if (!skip.empty()) GTEST_SKIP() << skip;
        gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nwrite m.txt The plan.\\r\\n\n");
    }
    void TearDown() override {
        app.Close();
        corvane::WipeSettings();
        ::DeleteFileA((pgp + "pgpstub.txt").c_str());
    }
    void Start(DWORD seconds) {
        corvane::SeedBoolean(corvane::kDefaultBoolean | Bit(kBitSavePassPhrase) | Bit(kBitClearDecrypted));
        gui::reg::WriteDword(corvane::kSettingsKey, "ClearClipboardSeconds", seconds);
        gui::StartOptions options;
        options.setEnv["PGPPASS"] = "alice secret";
        ASSERT_TRUE(app.StartReady(options));
    }
    static std::string Clipboard() {
        std::string text;
        return gui::GetClipboardText(text) ? text : "<no text>";
    }
    void Decrypt() {
        ASSERT_TRUE(gui::SetClipboardText(kArmored));
        gui::PostCommand(app.Main(), kDecrypt);
        ASSERT_TRUE(gui::WaitUntil([] { return Clipboard() == kPlain; })) << Clipboard();
    }

    corvane::App app;
    std::string pgp, work;
};

TEST_F(ClipboardClearing, DecryptedTextLeavesTheClipboardAfterTheSeconds) {
    Start(1);
    Decrypt();
    EXPECT_TRUE(gui::WaitUntil([] { return Clipboard() != kPlain; }, 30000)) << "still on the clipboard";
    EXPECT_EQ(Clipboard(), "<no text>");
    EXPECT_TRUE(gui::IsShown(app.Main())) << "Corvane goes on";
}

TEST_F(ClipboardClearing, TextTheUserCopiedMeanwhileIsKept) {
    Start(1);
    Decrypt();
    // The user copies the same words again: a change of the user's, kept all the same.
    ASSERT_TRUE(gui::SetClipboardText(kPlain));
    EXPECT_FALSE(gui::WaitUntil([] { return Clipboard() != kPlain; }, 4000)) << Clipboard();
    ASSERT_TRUE(gui::SetClipboardText("my own notes\r\n"));
    EXPECT_TRUE(app.Close());
    EXPECT_EQ(Clipboard(), "my own notes\r\n");
}

TEST_F(ClipboardClearing, DecryptedTextLeavesWithCorvaneAndStaysWhileTheOptionIsOff) {
    Start(3600);
    Decrypt();
    EXPECT_TRUE(app.Close());
    EXPECT_EQ(Clipboard(), "<no text>") << "cleared on exit";

    corvane::SeedBoolean(corvane::kDefaultBoolean | Bit(kBitSavePassPhrase));
    gui::StartOptions options;
    options.setEnv["PGPPASS"] = "alice secret";
    ASSERT_TRUE(app.StartReady(options));
    Decrypt();
    EXPECT_TRUE(app.Close());
    EXPECT_EQ(Clipboard(), kPlain) << "off: the text stays";
}

}  // namespace
