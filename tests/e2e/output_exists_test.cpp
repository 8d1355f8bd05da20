// A file procedure whose output already exists asks before PGP runs: Replace, Keep both (the next
// free name) or Cancel; nothing of the user's is overwritten unasked or lost when PGP fails.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "driver/gui_driver.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

constexpr int kExistsText = 1151;
constexpr int kReplace = 1152;
constexpr int kKeepBoth = 1153;

struct ChoiceCase {
    const char* name;
    int button;
    bool replaced;   // the old file holds the new output
    bool keptBoth;   // the new output is under "report (2)..."
    size_t runs;
};

const ChoiceCase kChoices[] = {
    {"Replace", kReplace, true, false, 1},
    {"KeepBoth", kKeepBoth, false, true, 1},
    {"Cancel", IDCANCEL, false, false, 0},
};

class OutputExists : public ShellTest, public testing::WithParamInterface<ChoiceCase> {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        folder = gui::FreshDir("e2e-output-exists");
        gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nfileops\n");
    }
    std::string Read(const std::string& name) {
        std::string text;
        return gui::ReadFileText(folder + "\\" + name, text) ? text : "<none>";
    }
    // Answers the question, which names the file, and waits for the drop to be done with.
    // runsBefore: PGP's runs before the question (one when only PGP could tell the name).
    void Answer(const ChoiceCase& c, const std::string& file, const std::string& freeName, const std::string& shot,
                size_t runsBefore = 0) {
        gui::WindowQuery query;
        query.pid = app.Pid();
        query.title = "File exists";
        query.visibleOnly = true;
        HWND dialog = gui::WaitForWindow(query);
        ASSERT_TRUE(dialog) << "no question";
        EXPECT_EQ(Runs().size(), runsBefore) << "PGP wrote before the question";
        std::string text = gui::TextOf(gui::Child(dialog, kExistsText));
        EXPECT_EQ(text, file + " already exists in " + ShortLower(folder) + "\\.\n\nReplace it with PGP's new output, "
                        "keep both (the new one as " + freeName + "), or cancel?");
        gui::SaveWindowShot(dialog, shot);
        ASSERT_TRUE(gui::ClickChild(dialog, c.button));
        ASSERT_TRUE(gui::WaitForNoWindow(query));
        ASSERT_NO_FATAL_FAILURE(WaitDone(runsBefore + c.runs));
    }
    // PGP has run as often as it should and the file put aside is back or gone. Asked by the
    // file's attributes: a file being renamed cannot be opened for a moment, and is not gone.
    void WaitDone(size_t runs) {
        ASSERT_TRUE(gui::WaitUntil([&] {
            return Runs().size() == runs && gui::ChildProcesses(app.Pid(), "cmd.exe").empty() &&
                   !gui::FileExists(folder + "\\report.txt.corvane-kept") &&
                   !gui::FileExists(folder + "\\report.pgp.corvane-kept");
        }));
    }
    static std::string ShortLower(const std::string& path) {
        std::string s = gui::ShortPath(path);
        for (char& ch : s) ch = static_cast<char>(::tolower(static_cast<unsigned char>(ch)));
        return s;
    }
    void ExpectNothingLeftAside() {
        EXPECT_EQ(Read("report.txt.corvane-kept"), "<none>");
        EXPECT_EQ(Read("report.pgp.corvane-kept"), "<none>");
    }
    std::string folder;
};

TEST_P(OutputExists, EncryptingOverAnEarlierResultAsksFirst) {
    const ChoiceCase& c = GetParam();
    ASSERT_TRUE(gui::WriteFileText(folder + "\\report.txt", "the report\r\n"));
    ASSERT_TRUE(gui::WriteFileText(folder + "\\report.pgp", "an earlier result\r\n"));
    Start();
    ASSERT_TRUE(gui::DropFiles(app.Main(), {folder + "\\report.txt"}));
    HWND list = nullptr;
    HWND recipients = corvane::WaitForRecipientList(app.Pid(), list);
    ASSERT_TRUE(recipients) << "no recipient dialog";
    ASSERT_TRUE(gui::SelectListViewRow(list, 0));
    ASSERT_TRUE(gui::ClickChild(recipients, IDOK));
    ASSERT_NO_FATAL_FAILURE(Answer(c, "report.pgp", "report (2).pgp", std::string("output-exists-encrypt-") + c.name));

    const std::string fresh = "stub message:report.txt\nthe report\r\n";
    EXPECT_EQ(Read("report.pgp"), c.replaced ? fresh : "an earlier result\r\n");
    EXPECT_EQ(Read("report (2).pgp"), c.keptBoth ? fresh : "<none>");
    EXPECT_EQ(Read("report.txt"), "the report\r\n");
    ExpectNothingLeftAside();
    if (c.runs) {
        // The balloon names the file that was written.
        const std::string told = std::string("Encrypted report.txt: wrote ") + (c.keptBoth ? "report (2).pgp." : "report.pgp.");
        EXPECT_TRUE(gui::WaitUntil([&] { return corvane::TrayBalloon() == told; })) << corvane::TrayBalloon();
    }
}

TEST_P(OutputExists, DecryptingToTheStoredNameOfAFileThatExistsAsksFirst) {
    const ChoiceCase& c = GetParam();
    // The stand-in's message restores "report.txt"; the name is in the message, so PGP's refusal
    // tells it, and PGP writes only after the answer.
    ASSERT_TRUE(gui::WriteFileText(folder + "\\report.pgp", "stub message:report.txt\nthe decrypted report\r\n"));
    ASSERT_TRUE(gui::WriteFileText(folder + "\\report.txt", "my own report\r\n"));
    Start();
    ASSERT_TRUE(gui::DropFiles(app.Main(), {folder + "\\report.pgp"}));
    // The run that found the name wrote nothing; the question names the file as PGP named it.
    ASSERT_NO_FATAL_FAILURE(Answer(c, "report.txt", "report (2).txt", std::string("output-exists-decrypt-") + c.name, 1));

    EXPECT_EQ(Read("report.txt"), c.replaced ? "the decrypted report\r\n" : "my own report\r\n");
    EXPECT_EQ(Read("report (2).txt"), c.keptBoth ? "the decrypted report\r\n" : "<none>");
    ExpectNothingLeftAside();
    // No raw refusal of PGP's is shown.
    EXPECT_FALSE(gui::FindWindowOf([&] { gui::WindowQuery q; q.pid = app.Pid(); q.title = "Decrypt file"; return q; }()));
}

INSTANTIATE_TEST_SUITE_P(Choices, OutputExists, testing::ValuesIn(kChoices),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

}  // namespace
