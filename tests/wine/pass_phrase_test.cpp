// The pass phrase: the dialog's three outcomes, PGPPASS taken from the environment, the "Reset pass
// phrase" item, and the pass phrase reaching PGP only through PGPPASS.
#include <gtest/gtest.h>

#include "app/win32/main_dialog.h"
#include "pgp/batch_file.h"
#include "pgp/win32/pass_phrase_dialog.h"
#include "resource.h"
#include "runner_test_support.h"

using namespace runner_test;

namespace {

using PassPhrase = RunnerFixture;

// The pass phrase held for runs whose key Corvane cannot tell ("" when none is).
std::string Held(CMainDialog& d) {
    // Find gives a null pointer when nothing is held, so "nothing held" and "an empty phrase held"
    // both read as "" here.
    const std::string* held = d.PassPhrases.Find("");
    return held ? *held : std::string();
}

// Answers the "Pass phrase" dialog: types the text (when given) and presses the button.
DialogWatcher::Answer TypeAndPress(const char* typed, WORD button) {
    // The lambda keeps the pointer, not a copy of the text, so typed has to outlive the watcher;
    // the callers pass string literals.
    return [typed, button](HWND dialog, const SeenWindow& seen) -> WORD {
        if (seen.caption != "Pass phrase") return IDOK;
        if (typed) ::SetDlgItemTextA(dialog, IDC_PASSPHRASE_EDIT, typed);
        return button;
    };
}

// Every file below the folder, and none of them holds the text.
void ExpectNoFileHolds(const std::string& folder, const std::string& text) {
    WIN32_FIND_DATAA data;
    // The folder is given without a trailing backslash, as one is added here and again for each
    // file name.
    HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &data);
    // A fatal assertion leaves only this helper: the failure is recorded, but the calling test
    // carries on.
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        // Directories are skipped, "." and ".." among them, so the search covers the files
        // directly in the folder.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string content = ReadBytes(folder + "\\" + data.cFileName);
        EXPECT_EQ(content.find(text), std::string::npos) << data.cFileName << " holds the pass phrase";
    } while (::FindNextFileA(find, &data));
    ::FindClose(find);
}

// Both runs take the phrase from PGPPASS, hold it and add the reset item. ForgetPassPhrase in
// between drops the held copy and the item but leaves the variable alone, which is why the second
// run can find it again.
TEST_F(PassPhrase, TakenFromPgpPassWithoutTheDialogAndResetBringsItBack) {
    ScopedVariable pgppass("PGPPASS", "env secret");
    DialogWatcher watcher;
    dialog.SavePassPhrase = 1;
    stub.Scenario("quiet\nsave proceed.bat batch.copy\n");
    dialog.CommandLine = "m.tmp -o m.txt";
    ASSERT_TRUE(dialog.RunPgp(2, false, true, false));
    EXPECT_EQ(Held(dialog), "env secret");
    EXPECT_TRUE(HasResetItem());
    EXPECT_EQ(dialog.ConsoleVisible, 0);  // known pass phrase: hidden batch run

    dialog.ForgetPassPhrase();
    EXPECT_EQ(Held(dialog), "");
    EXPECT_FALSE(HasResetItem());

    // Set again before the second run, so its arguments do not depend on what the first run left
    // in CommandLine.
    dialog.CommandLine = "m.tmp -o m.txt";
    ASSERT_TRUE(dialog.RunPgp(2, false, true, false));
    EXPECT_TRUE(HasResetItem());
    EXPECT_TRUE(watcher.Seen().empty());
    std::vector<StubRun> runs = stub.Runs();
    ASSERT_EQ(runs.size(), 2u);
    for (const StubRun& run : runs) {
        // The stub reports PGPPASS as a hash, so the expected text is hashed the same way before
        // comparing.
        EXPECT_EQ(run.pgppassHash, StubHashText("env secret"));
        // A hidden run gets +batchmode after the caller's own arguments; the console run in
        // DoNotSaveRunsInTheConsoleAndAsksAgainNextTime goes without it.
        EXPECT_EQ(run.args, (std::vector<std::string>{"m.tmp", "-o", "m.txt", "+batchmode"}));
    }
}

TEST_F(PassPhrase, TypedPassPhraseReachesPgpOnlyThroughTheEnvironment) {
    ScopedVariable pgppass("PGPPASS", nullptr);
    // The phrase has spaces and a percent sign, which a batch file would treat specially; the
    // matching hash further down shows that it arrives unaltered.
    DialogWatcher watcher(TypeAndPress("typed secret 100%", IDOK));
    dialog.SavePassPhrase = 1;
    stub.Scenario("quiet\nsave proceed.bat batch.copy\nwrite m.asc armored\n");
    dialog.CommandLine = "-east m.tmp \"0x40B7B329\" -u \"0x40B7B329\"";
    ASSERT_TRUE(dialog.RunPgp(5, false, false, false));
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(Held(dialog), "typed secret 100%");
    EXPECT_TRUE(HasResetItem());
    EXPECT_EQ(dialog.ConsoleVisible, 0);

    // Held: the next signing run asks nothing; a run that needs no pass phrase is not given it.
    dialog.CommandLine = "-sta m.tmp";
    ASSERT_TRUE(dialog.RunPgp(3, false, false, false));
    // No "s" among the letters: this run encrypts without signing, so it needs no pass phrase even
    // though one is held.
    dialog.CommandLine = "-eat m.tmp \"0x1\"";
    ASSERT_TRUE(dialog.RunPgp(1, false, false, false));
    // Still the one dialog of the first run, after two more runs.
    EXPECT_EQ(watcher.Seen().size(), 1u);

    std::vector<StubRun> runs = stub.Runs();
    ASSERT_EQ(runs.size(), 3u);
    // The runs are listed in the order they were started: -east, -sta, -eat.
    EXPECT_EQ(runs[0].pgppassHash, StubHashText("typed secret 100%"));
    EXPECT_EQ(runs[1].pgppassHash, StubHashText("typed secret 100%"));
    EXPECT_FALSE(runs[2].pgppassSet);
    for (const StubRun& run : runs) {
        // One word of the phrase is enough to look for: it would be found even if the rest had
        // been quoted or escaped.
        EXPECT_EQ(run.cmdline.find("secret"), std::string::npos) << run.cmdline;
        EXPECT_EQ(run.console, "hidden");
    }
    // The scenario made the stub keep a copy of proceed.bat as batch.copy. With -z, PGP takes a
    // pass phrase from its command line, so that option must not appear in the batch file.
    EXPECT_EQ(ReadBytes(stub.pgpFolder + "batch.copy").find("-z"), std::string::npos);
    // Searched without the "100%" ending, so that a phrase written with its percent sign doubled
    // would be found too.
    ExpectNoFileHolds(stub.workFolder, "typed secret");
    // pgpFolder ends in a backslash, which is cut off because ExpectNoFileHolds adds its own.
    ExpectNoFileHolds(stub.pgpFolder.substr(0, stub.pgpFolder.size() - 1), "typed secret");
}

TEST_F(PassPhrase, DoNotSaveRunsInTheConsoleAndAsksAgainNextTime) {
    ScopedVariable pgppass("PGPPASS", nullptr);
    // Text is typed although the button declines to save it, so the checks below also show that
    // the typed text is dropped: it is neither held nor put into PGPPASS.
    DialogWatcher watcher(TypeAndPress("never used", IDC_PASSPHRASE_NOSAVE));
    dialog.SavePassPhrase = 1;
    stub.Scenario("quiet\n");
    dialog.CommandLine = "m.tmp -o m.txt";
    ASSERT_TRUE(dialog.RunPgp(2, false, true, false));
    EXPECT_EQ(dialog.ConsoleVisible, 1);  // PGP asks for the pass phrase itself
    EXPECT_EQ(dialog.OutputCaptured, 0);
    EXPECT_EQ(Held(dialog), "");
    EXPECT_FALSE(HasResetItem());
    dialog.CommandLine = "m.tmp -o m.txt";
    ASSERT_TRUE(dialog.RunPgp(2, false, true, false));
    // One dialog for each run: declining is not remembered.
    EXPECT_EQ(watcher.Seen().size(), 2u);
    std::vector<StubRun> runs = stub.Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_FALSE(runs[0].pgppassSet);
    EXPECT_EQ(runs[0].console, "visible");
    EXPECT_EQ(runs[0].args, (std::vector<std::string>{"m.tmp", "-o", "m.txt"}));
}

// A signing run needs a pass phrase, so the dialog comes up; Cancel makes RunPgp return false with
// the command line as the caller set it, no PGP started and no batch file in the work folder.
TEST_F(PassPhrase, CancelAbandonsTheRunBeforeAnythingIsWritten) {
    ScopedVariable pgppass("PGPPASS", nullptr);
    DialogWatcher watcher(TypeAndPress("not this", IDCANCEL));
    dialog.SavePassPhrase = 1;
    dialog.CommandLine = "-sb \"file.txt\"";
    EXPECT_FALSE(dialog.RunPgp(11, false, false, false));
    EXPECT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(dialog.CommandLine, "-sb \"file.txt\"");
    EXPECT_EQ(Held(dialog), "");
    EXPECT_FALSE(HasResetItem());
    EXPECT_TRUE(stub.Runs().empty());
    EXPECT_FALSE(Exists(stub.Work("proceed.bat")));
}

// SavePassPhrase is left at the fixture's own value here. With no phrase to be had, the run goes
// to the visible console.
TEST_F(PassPhrase, WithoutSavePassPhraseTheDialogIsNeverShown) {
    ScopedVariable pgppass("PGPPASS", nullptr);
    DialogWatcher watcher;
    stub.Scenario("quiet\n");
    dialog.CommandLine = "m.tmp -o m.txt";
    ASSERT_TRUE(dialog.RunPgp(2, false, true, false));
    EXPECT_EQ(dialog.ConsoleVisible, 1);
    EXPECT_TRUE(watcher.Seen().empty());
    EXPECT_FALSE(HasResetItem());
}

TEST_F(PassPhrase, ForgettingZeroesTheRunsCopyAndHoldsNothing) {
    dialog.PassPhrases.Hold("", "a long pass phrase beyond any small-string buffer");
    dialog.PassPhrases.Hold("0x40B7B329", "alice secret");
    dialog.RunPassPhrase = "a long pass phrase beyond any small-string buffer";
    // Address and length are noted before clearing, since the string may report another size
    // afterwards.
    const char* bytes = dialog.RunPassPhrase.data();
    size_t size = dialog.RunPassPhrase.size();
    dialog.ClearPassPhraseMemory();
    EXPECT_TRUE(dialog.PassPhrases.Empty());
    EXPECT_EQ(dialog.RunPassPhrase.data(), bytes);  // still the string's own buffer
    // Compares the full old length, so a single byte left over from the phrase fails the test.
    EXPECT_EQ(std::string(bytes, size), std::string(size, '\0'));

    dialog.PassPhrases.Hold("0x40B7B329", "another long pass phrase for the reset command");
    // No run takes place in this test, so the menu item is added by hand for ForgetPassPhrase to
    // remove.
    AddResetPassPhraseItem(dialog.SystemMenu);
    dialog.ForgetPassPhrase();
    EXPECT_EQ(dialog.PassPhrases.Find("0x40B7B329"), nullptr);
    EXPECT_FALSE(HasResetItem());
}

}  // namespace
