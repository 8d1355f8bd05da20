// A checked signature says at once what it is: good, bad or not checked, in a first line beside an
// icon, with PGP's report below it, so that a bad signature cannot pass for a good one.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "driver/gui_driver.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

// Drives a real Corvane through signature checks whose outcome is scripted, and looks at the
// results window the user gets. Each test writes its own pgpstub.txt over the one from the
// fixture's SetUp, puts the signed text on the clipboard, posts the sign-or-check command and
// waits for the "Check signature" window. The parameterized test compares headline, report and
// layout with a table row. The other runs a good and a bad check in one session and compares the
// pixels of the two icons.
constexpr int kResultsText = 1064;
constexpr int kResultsIcon = 1121;
constexpr int kResultsHeadline = 1122;

struct VerdictCase {
    // Doubles as the test name's suffix and as part of the screenshot's name, so it must be unique
    // in the table and purely alphanumeric for GoogleTest.
    const char* name;
    // Must end in a newline, because the test appends the next script line directly to it.
    const char* pgpSays;      // after PGP's "File has signature..." line
    const char* headline;
};

const VerdictCase kVerdicts[] = {
    {"Good", "out .\nout Good signature from user \"Alice Admin <alice@example.org>\".\n",
     "GOOD SIGNATURE: the text is as its signer signed it."},
    {"Bad",
     "out .\\a\nout WARNING: Bad signature, doesn't match file contents!\\a\nout\n"
     "out Bad signature from user \"Alice Admin <alice@example.org>\".\n",
     "BAD SIGNATURE: the text does not match its signature. Do not trust it."},
    {"NoKey", "out Key matching expected Key ID 40B7B329 not found in file 'pubring.pgp'.\n",
     "SIGNATURE NOT CHECKED: PGP could not check it (see below)."},
};

class SignatureVerdict : public ShellTest, public testing::WithParamInterface<VerdictCase> {};

TEST_P(SignatureVerdict, FirstLineAndIconSayWhichAndThePgpReportFollows) {
    const VerdictCase& c = GetParam();
    gui::WriteFileText(pgp + "pgpstub.txt", std::string("quiet\nwhen m.tmp -o m.asc\nnokey\n") + c.pgpSays +
                                                "plaintext m.asc\nwhen\n");
    Start();
    ASSERT_TRUE(gui::SetClipboardText(kSigned));
    // A fixed pause between the clipboard change and the command, as no visible sign of the change
    // is waited for here.
    gui::Sleep(300);
    gui::PostCommand(app.Main(), kSignOrCheck);

    HWND results = gui::WaitForShownWindow(app.Pid(), "Check signature");
    ASSERT_TRUE(results) << "no results window";
    EXPECT_EQ(gui::TextOf(gui::Child(results, kResultsHeadline)), c.headline);
    EXPECT_TRUE(gui::IsShown(gui::Child(results, kResultsHeadline)));
    EXPECT_TRUE(gui::IsShown(gui::Child(results, kResultsIcon)));
    std::string report = gui::TextOf(gui::Child(results, kResultsText));
    // rfind with position 0 can match only at the start, so this is a prefix test; what PGP says
    // after that line may vary by case.
    EXPECT_EQ(report.rfind("File has signature.  Public key is required to check signature.\r\n", 0), 0u) << report;
    // The report stands below the first line, not over it.
    RECT icon = {}, text = {};
    ::GetWindowRect(gui::Child(results, kResultsIcon), &icon);
    ::GetWindowRect(gui::Child(results, kResultsText), &text);
    EXPECT_GE(text.top, icon.bottom);
    gui::SaveWindowShot(results, std::string("signature-") + c.name);
    gui::ClickChild(results, IDOK);
    EXPECT_TRUE(gui::WaitUntil([results] { return !::IsWindow(results); }));
}

INSTANTIATE_TEST_SUITE_P(Verdicts, SignatureVerdict, testing::ValuesIn(kVerdicts),
                         [](const testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

TEST_F(ShellTest, GoodAndBadSignatureIconsDiffer) {
    DWORD pixels[2] = {};
    const char* says[2] = {"out Good signature from user \"Alice\".\n", "out Bad signature from user \"Alice\".\n"};
    Start();
    for (int i = 0; i < 2; ++i) {
        gui::WriteFileText(pgp + "pgpstub.txt", std::string("quiet\nwhen m.tmp -o m.asc\n") + says[i] + "when\n");
        ASSERT_TRUE(gui::SetClipboardText(kSigned));
        gui::Sleep(300);
        gui::PostCommand(app.Main(), kSignOrCheck);
        HWND results = gui::WaitForShownWindow(app.Pid(), "Check signature");
        ASSERT_TRUE(results);
        // The hash is taken from a rectangle of the screen, so a window lying over the icon would
        // be hashed in its place.
        gui::BringToFront(results);
        gui::Sleep(300);
        RECT icon = {};
        ::GetWindowRect(gui::Child(results, kResultsIcon), &icon);
        pixels[i] = gui::ScreenHash(icon);
        gui::ClickChild(results, IDOK);
        ASSERT_TRUE(gui::WaitUntil([results] { return !::IsWindow(results); }));
        // The next turn rewrites the script, so the command shell of this run has to be gone
        // first.
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::ChildProcesses(app.Pid(), "cmd.exe").empty(); }));
    }
    EXPECT_NE(pixels[0], pixels[1]);
}

}  // namespace
