/*
 * Pins down how a PGP run becomes a batch file and an environment block. PlanRun weighs the kind
 * of run, the pause flag, the settings and a held pass phrase, and settles whether the console
 * shows and the output is captured; BuildPgpLine writes that plan into the pgp line, and
 * BuildBatchText wraps the line between the setup and the exit. The table tests chain these steps
 * and compare whole texts, so one changed character fails. The rest covers the quoting, path and
 * length rules behind the line, and the child's environment block, which carries the pass phrase.
 */
#include "pgp/batch_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pgp/child_environment.h"

namespace {

// The batch text puts the pgp line straight after this block, so the last setting must end with
// its own line break.
const char kEnv[] = "SET PGPPATH=c:\\pgp\\\r\nSET TZ=SSS-1DDD,3,-1,0,7200,10,-1,0,10800,-3600\r\n";
const char kProgram[] = "\"c:\\pgp\\pgp.exe\"";

// Filled by position in the tables: {0, 1} sets pauseEnc, {0, 0, 1} pauseDec and {0, 0, 0, 1}
// conv. Reordering the fields would silently change what the rows test.
struct Settings {
    int show = 0, pauseEnc = 0, pauseDec = 0, conv = 0;
    SettingsRecord Make() const {
        SettingsRecord s;
        s.ShowDosWindow = show;
        s.PauseAfterEncrypt = pauseEnc;
        s.PauseAfterDecrypt = pauseDec;
        s.ConventionalEncryption = conv;
        return s;
    }
};

struct ConsoleCase {
    int kind;
    bool pause;
    Settings settings;
    bool held;
    bool visible;
};

TEST(NeedsVisibleConsole, FollowsTheRuleForEveryKind) {
    const Settings none, show{1}, pauseEnc{0, 1}, pauseDec{0, 0, 1}, conv{0, 0, 0, 1};
    // With a pass phrase held, kinds 2 and 10 hide unless pauseDec is set, and kind 5 and 9 unless
    // pauseEnc is; 3 stays hidden with pauseDec and 11 with pauseEnc. Kind 1 shows for pauseEnc
    // without needing a pass phrase, and 8 for conv. Numbers such as 0, 199 and -1 show even with
    // a pass phrase held, so an unknown kind errs on the visible side.
    const ConsoleCase cases[] = {
        // pause or ShowDosWindow shows every kind but 200
        {200, true, show, false, false}, {201, true, none, false, true}, {201, false, show, false, true},
        {1, false, show, true, true},    {8, true, none, false, true},
        {200, false, none, false, false}, {201, false, none, false, false},
        {1, false, none, false, false},  {1, false, pauseEnc, false, true},
        {1, false, pauseDec, false, false},
        {2, false, none, true, false},   {2, false, none, false, true},   {2, false, pauseDec, true, true},
        {10, false, none, true, false},  {10, false, none, false, true},  {10, false, pauseDec, true, true},
        {2, false, pauseEnc, true, false},
        {3, false, none, true, false},   {3, false, none, false, true},   {3, false, pauseDec, true, false},
        {11, false, none, true, false},  {11, false, none, false, true},  {11, false, pauseEnc, true, false},
        {5, false, none, true, false},   {5, false, none, false, true},   {5, false, pauseEnc, true, true},
        {9, false, none, true, false},   {9, false, pauseEnc, true, true}, {9, false, pauseDec, true, false},
        {8, false, none, false, false},  {8, false, conv, false, true},   {8, false, pauseEnc, false, false},
        {4, false, none, true, true}, {6, false, none, true, true}, {7, false, none, true, true},
        {12, false, none, true, true},   {14, false, none, true, true},   {208, false, none, true, true},
        {0, false, none, true, true},    {199, false, none, true, true},  {202, false, none, true, true},
        {-1, false, none, true, true},
    };
    for (const ConsoleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " pause " << c.pause << " held " << c.held
                                        << " show " << c.settings.show << " pe " << c.settings.pauseEnc
                                        << " pd " << c.settings.pauseDec << " conv " << c.settings.conv);
        EXPECT_EQ(NeedsVisibleConsole(c.kind, c.pause, c.settings.Make(), c.held), c.visible);
    }
}

TEST(RunNeedsPassPhrase, OnlyDecryptingAndSigning) {
    // The sweep takes in the 200s and a negative number, so a kind that starts or stops needing a
    // pass phrase fails here by its number.
    for (int kind = -1; kind <= 210; ++kind) {
        bool expected = kind == 2 || kind == 3 || kind == 5 || kind == 9 || kind == 10 || kind == 11;
        EXPECT_EQ(RunNeedsPassPhrase(kind), expected) << kind;
    }
}

struct BatchCase {
    const char* name;
    int kind;
    // capture is a request and force outranks it: a forced run is visible and not captured, even
    // for kind 200.
    bool pause, capture, force;
    Settings settings;
    bool held;
    const char* options;  // the pgp line after the program and a blank
    bool visible, captured;
};

TEST(BatchText, IsExactForATableOfRuns) {
    const Settings none, show{1};
    // Two links hold in every row: +batchmode is on the line exactly when the console is hidden,
    // and the redirection appears only when the run is hidden and capture was asked for. So
    // "decrypt, none held" asks for capture but gets a visible console and a bare line, since PGP
    // must be able to ask for the pass phrase.
    const BatchCase cases[] = {
        {"hidden encrypt", 1, false, false, false, none, false, "-eat m.tmp \"0x1\" +batchmode", false, false},
        {"captured check", 200, false, true, false, none, false,
         "-eat m.tmp \"0x1\" +batchmode > ~corvane.out", false, true},
        {"200 stays hidden with ShowDosWindow", 200, false, true, false, show, false,
         "-eat m.tmp \"0x1\" +batchmode > ~corvane.out", false, true},
        {"200 with pause stays hidden", 200, true, true, false, none, false,
         "-eat m.tmp \"0x1\" +batchmode > ~corvane.out", false, true},
        {"ShowDosWindow shows 201", 201, false, true, false, show, false, "-eat m.tmp \"0x1\"", true, false},
        {"201 hidden", 201, false, false, false, none, false, "-eat m.tmp \"0x1\" +batchmode", false, false},
        {"force console", 1, false, true, true, none, true, "-eat m.tmp \"0x1\"", true, false},
        {"force console 200", 200, false, true, true, none, true, "-eat m.tmp \"0x1\"", true, false},
        {"pause shows", 208, true, false, false, none, false, "-eat m.tmp \"0x1\"", true, false},
        {"decrypt, pass phrase held", 2, false, true, false, none, true,
         "-eat m.tmp \"0x1\" +batchmode > ~corvane.out", false, true},
        {"decrypt, none held", 2, false, true, false, none, false, "-eat m.tmp \"0x1\"", true, false},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunPlan plan = PlanRun(c.kind, c.pause, c.capture, c.force, c.settings.Make(), c.held);
        EXPECT_EQ(plan.visible, c.visible);
        EXPECT_EQ(plan.captured, c.captured);
        std::string line = BuildPgpLine(kProgram, "-eat m.tmp \"0x1\"", plan);
        EXPECT_EQ(line, std::string(kProgram) + " " + c.options);
        // Delayed expansion goes off before any line that carries outside text, and the batch
        // file ends with PGP's exit code.
        std::string expected = std::string("@echo off\r\nsetlocal EnableExtensions DisableDelayedExpansion\r\n") +
                               kEnv + line + (c.pause ? "\r\npause" : "") + "\r\nexit %ERRORLEVEL%";
        EXPECT_EQ(BuildBatchText(kEnv, line, c.pause), expected);
    }
}

TEST(BatchText, NamesPgpByTheFullPathOfPgpExe) {
    EXPECT_EQ(PgpProgramText("c:\\pgp\\"), "\"c:\\pgp\\pgp.exe\"");
    EXPECT_EQ(PgpProgramText("C:\\PGP"), "\"C:\\PGP\\pgp.exe\"");
    EXPECT_EQ(PgpProgramText("c:\\at&t 100%\\"), "\"c:\\at&t 100%%\\pgp.exe\"");
    EXPECT_EQ(PgpProgramText("\\\\server\\pgp\\"), "\"\\\\server\\pgp\\pgp.exe\"");
    // Anything else would be looked up in the current folder or on PATH.
    for (const char* folder : {"", "pgp\\", ".\\", "\\pgp\\", "c:pgp\\", "c:", "\\\\\\x"}) {
        EXPECT_EQ(PgpProgramText(folder), "") << folder;
        EXPECT_NE(PgpFolderRefusalMessage(folder).find("full path"), std::string::npos);
    }
}

TEST(BatchText, ALineLongerThanTheConsoleTakesIsRefused) {
    // 40 recipients of 245 characters: cmd would cut the line and run the rest.
    std::string recipients;
    for (int i = 0; i < 40; ++i) {
        std::string userId = i == 20 ? "x & echo INJECTED>C:\\inj.txt & " : "";
        // Pads to exactly 245, so with a blank and two quotes a recipient takes 248 characters and
        // forty take 9920, well over the 8191 the message names.
        userId += std::string(245 - userId.size(), 'a' + i % 26);
        recipients += " \"" + userId + "\"";
    }
    EXPECT_FALSE(FitsBatchLine(kProgram, "-eat m.tmp" + recipients));
    // The longest tail a run may add counts.
    const size_t tail = std::string(" +batchmode > ").size() + std::string(kCaptureFileName).size();
    // The longest options that still fit: the limit less the program, one blank and the tail. With
    // a limit of 8191, a program of 16 and a tail of 26 characters that is 8148; one more must
    // fail.
    std::string options(kBatchLineMax - std::string(kProgram).size() - 1 - tail, 'x');
    EXPECT_TRUE(FitsBatchLine(kProgram, options));
    EXPECT_FALSE(FitsBatchLine(kProgram, options + "x"));
    std::string message = BatchLineTooLongMessage(9999, 1);
    EXPECT_NE(message.find("9999"), std::string::npos);
    EXPECT_NE(message.find("8191"), std::string::npos);
    EXPECT_NE(message.find("fewer recipients"), std::string::npos);
    // The advice follows the kind: kind 1 is told to drop recipients, kind 10 to shorten a path.
    EXPECT_NE(BatchLineTooLongMessage(9999, 10).find("shorter path"), std::string::npos);
}

TEST(BatchText, NeverHoldsThePassPhraseOrAZeroByte) {
    // The pass phrase travels in PGPPASS, so nothing of it is in the text.
    RunPlan plan = PlanRun(2, false, true, false, SettingsRecord(), true);
    std::string text = BuildBatchText(kEnv, BuildPgpLine(kProgram, "m.tmp -o m.txt", plan), false);
    // -z is the option that hands PGP a pass phrase on its command line.
    EXPECT_EQ(text.find("-z"), std::string::npos);
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST(BatchFilePath, UsesDefaultFolderElseProgramFolder) {
    EXPECT_EQ(BatchFilePath("", "c:\\corvane"), "c:\\corvane\\proceed.bat");
    EXPECT_EQ(BatchFilePath("d:\\work", "c:\\corvane"), "d:\\work\\proceed.bat");
    EXPECT_EQ(BatchFilePath("d:\\work\\", "c:\\corvane"), "d:\\work\\proceed.bat");
}

TEST(QuoteForBatch, DoublesPercentAndRefusesWhatBreaksOut) {
    struct { const char* in; bool ok; const char* out; } cases[] = {
        {"m.tmp", true, "\"m.tmp\""},
        {"c:\\a 100% & b\\x.txt", true, "\"c:\\a 100%% & b\\x.txt\""},
        {"%PATH%", true, "\"%%PATH%%\""},
        {"Alice <a@b> | ^ !x!", true, "\"Alice <a@b> | ^ !x!\""},
        {"", true, "\"\""},
        // The C runtime reads \" as a quote: backslashes before the closing quote are doubled.
        {"see C:\\docs\\", true, "\"see C:\\docs\\\\\""},
        {"\\\\server\\share", true, "\"\\\\server\\share\""},
        {"tab\there", false, ""},
        {"end\x1amark", false, ""},
        {"say \"hi\"", false, ""},
        {"two\r\nlines", false, ""},
        {"line\nfeed", false, ""},
        {"cr\ronly", false, ""},
    };
    for (const auto& c : cases) {
        std::string out = "untouched";
        EXPECT_EQ(QuoteForBatch(c.in, out), c.ok) << c.in;
        EXPECT_EQ(out, c.ok ? c.out : "untouched") << c.in;
    }
    std::string out = "untouched";
    // The length is given because a plain literal would end at the zero byte and test just "a".
    EXPECT_FALSE(QuoteForBatch(std::string("a\0b", 3), out));
    EXPECT_NE(BatchRefusalMessage("bad\"name\r\n").find("bad\"name"), std::string::npos);
    EXPECT_TRUE(IsSingleBatchLine("-kxa \"x\" m.asc"));
    EXPECT_FALSE(IsSingleBatchLine("-kv\r\ndel *.*"));
}

TEST(ChildEnvironment, ReplacesAnyPgpPassAndKeepsTheRest) {
    // Entries end in a zero byte and one more zero ends the block. The first entry's name itself
    // starts with an equals sign, which is how Windows keeps a drive's current folder, and it must
    // pass through whole. pgppass goes despite its case, but PGPPASSWORD stays: names are compared
    // in full, not by their beginning.
    const char parent[] = "=C:=C:\\\0PATH=c:\\x\0pgppass=old\0PGPPASSWORD=keep\0TZ=y\0\0";
    std::vector<char> block = BuildChildEnvironment(parent, "new secret");
    const char expected[] = "=C:=C:\\\0PATH=c:\\x\0PGPPASSWORD=keep\0TZ=y\0PGPPASS=new secret\0\0";
    // The sizes must agree first, or memcmp could read past the end of expected; the 1 taken off
    // is the literal's own closing zero.
    ASSERT_EQ(block.size(), sizeof expected - 1);
    EXPECT_EQ(std::memcmp(block.data(), expected, block.size()), 0);

    // The scratch folder replaces TMP and TEMP whatever their case; the order of the settings holds.
    const std::string scratch = "c:\\temp\\corvane-1", secret = "s";
    const char withTemp[] = "tmp=c:\\t\0PATH=x\0Temp=c:\\t\0TEMPLATE=keep\0\0";
    std::vector<char> run = BuildChildEnvironment(withTemp, {{"TMP", &scratch}, {"TEMP", &scratch},
                                                             {kPassPhraseVariable, &secret}});
    // The inherited tmp and Temp are gone, TEMPLATE stays, and the new settings follow in the
    // order given.
    const char runExpected[] = "PATH=x\0TEMPLATE=keep\0TMP=c:\\temp\\corvane-1\0TEMP=c:\\temp\\corvane-1\0PGPPASS=s\0\0";
    ASSERT_EQ(run.size(), sizeof runExpected - 1);
    EXPECT_EQ(std::memcmp(run.data(), runExpected, run.size()), 0);
    // Even an empty block needs its two zeros. The typed empty vector picks the list overload,
    // where a bare {} could also stand for the pass phrase.
    std::vector<char> nothing = BuildChildEnvironment(nullptr, std::vector<EnvironmentSetting>());
    EXPECT_EQ(nothing, (std::vector<char>{'\0', '\0'}));

    // A setting without a value only removes: an inherited ERRORLEVEL would hide PGP's exit code.
    const char withLevel[] = "errorlevel=0\0PATH=x\0\0";
    // The null pointer stands for no value: errorlevel=0 is dropped despite its case and nothing
    // is appended.
    std::vector<char> removed = BuildChildEnvironment(withLevel, {{"ERRORLEVEL", nullptr}});
    const char removedExpected[] = "PATH=x\0\0";
    ASSERT_EQ(removed.size(), sizeof removedExpected - 1);
    EXPECT_EQ(std::memcmp(removed.data(), removedExpected, removed.size()), 0);

    std::vector<char> empty = BuildChildEnvironment(nullptr, "p");
    const char alone[] = "PGPPASS=p\0\0";
    ASSERT_EQ(empty.size(), sizeof alone - 1);
    EXPECT_EQ(std::memcmp(empty.data(), alone, empty.size()), 0);
}

}  // namespace
