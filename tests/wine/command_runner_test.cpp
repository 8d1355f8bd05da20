// Real runs of proceed.bat through cmd.exe with the PGP stand-in, through CMainDialog::RunPgp.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/win32/main_dialog.h"
#include "keys/user_id_selection.h"
#include "pgp/batch_file.h"
#include "procedures/clipboard_command_lines.h"
#include "runner_test_support.h"

using namespace runner_test;

namespace {

using CommandRunner = RunnerFixture;

// "hidden" when the recorded attribute bits are hidden without read-only or system (Wine adds the
// archive bit to every file it reports).
std::string HiddenAlone(const std::string& recorded) {
    // A value that is not eight characters long, such as the text read for an absent file, is
    // returned as it stands, so a failed expectation prints what was really recorded.
    if (recorded.size() != 8) return recorded;
    unsigned long bits = std::strtoul(recorded.c_str(), nullptr, 16);
    // Only the archive bit is masked out: 00000022 (archive and hidden) becomes 2 and gives
    // "hidden", while 00000023 leaves 3, because read-only is set too, and comes back as recorded.
    return (bits & ~static_cast<unsigned long>(FILE_ATTRIBUTE_ARCHIVE)) == FILE_ATTRIBUTE_HIDDEN ? "hidden" : recorded;
}

void PressKeyIn(DWORD pid, const std::string& stubPath) {
    std::string line = "\"" + stubPath + "\" --press-key " + std::to_string(pid);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes the command line through a non-const pointer, so it gets a writable
    // copy with its own terminating null.
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    if (::CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si,
                         &pi)) {
        ::WaitForSingleObject(pi.hProcess, 10000);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
    }
}

TEST_F(CommandRunner, HiddenCapturedRunWritesTheBatchFileItsLayoutAndCleansUp) {
    stub.Scenario(
        "attributes proceed.bat batch.attributes\n"
        "save proceed.bat batch.copy\n"
        "out File is encrypted.  Secret key is required to read it. \n"
        "write m.txt decrypted\\r\\n\n"
        "plaintext m.txt\n");
    dialog.CommandLine = "m.tmp -o m.txt";
    int modifyCalls = dialog.TaskbarIcon.ModifyCalls();
    ASSERT_TRUE(dialog.RunPgp(RUN_CAPTURED, false, true, false));

    EXPECT_EQ(dialog.CommandLine, "");
    EXPECT_EQ(dialog.ConsoleVisible, 0);
    EXPECT_EQ(dialog.OutputCaptured, 1);
    EXPECT_EQ(dialog.PgpRunning, 0);
    EXPECT_EQ(dialog.TaskbarIcon.ModifyCalls(), modifyCalls + 2);  // busy icon, then idle again
    // Only PGP's messages are captured; the banner goes to stderr.
    EXPECT_EQ(ReadBytes(stub.Work(kCaptureFileName)),
              "\r\nFile is encrypted.  Secret key is required to read it. \r\nPlaintext filename: m.txt\r\n");
    EXPECT_EQ(ReadBytes(stub.Work("m.txt")), "decrypted\r\n");
    EXPECT_FALSE(Exists(stub.Work("proceed.bat")));

    // Compared byte for byte. RunPgp itself adds +batchmode and the redirection to the options,
    // and the last line has no line end after it.
    std::string expected = "@echo off\r\nsetlocal EnableExtensions DisableDelayedExpansion\r\nSET PGPPATH=" +
                           stub.pgpFolder + "\r\nSET TZ=" + std::string(kZone) + "\r\n\"" + stub.pgpFolder +
                           "pgp.exe\" m.tmp -o m.txt +batchmode > " + std::string(kCaptureFileName) + "\r\nexit %ERRORLEVEL%";
    EXPECT_EQ(ReadBytes(stub.pgpFolder + "batch.copy"), expected);
    EXPECT_EQ(HiddenAlone(ReadBytes(stub.pgpFolder + "batch.attributes")), "hidden");

    std::vector<StubRun> runs = stub.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].args, (std::vector<std::string>{"m.tmp", "-o", "m.txt", "+batchmode"}));
    EXPECT_EQ(runs[0].pgppath, stub.pgpFolder);
    EXPECT_EQ(runs[0].tz, kZone);
    EXPECT_FALSE(runs[0].pgppassSet);
    EXPECT_EQ(runs[0].console, "hidden");
    // Compared without regard to case, since Windows paths that differ only in case name the same
    // folder.
    EXPECT_EQ(lstrcmpiA(runs[0].cwd.c_str(), stub.workFolder.c_str()), 0) << runs[0].cwd;
}

TEST_F(CommandRunner, VisibleRunWithPauseShowsItsConsoleAndWaitsForTheKey) {
    stub.Scenario("out adding keys\nexit 12\n");
    dialog.CommandLine = "-ka \"keys.asc\"";
    std::atomic<bool> pressed{false};
    // RunPgp blocks this thread until "pause" is answered, so the key has to come from another
    // one. The loop gives PGP up to 500 x 20 ms, or 10 seconds, to log its run.
    std::thread helper([&] {
        // Answer "pause" once PGP has ended and the interpreter waits.
        for (int i = 0; i < 500 && stub.Runs().empty(); ++i) ::Sleep(20);
        ::Sleep(500);
        DWORD cmd = ChildInterpreter();
        if (cmd) {
            PressKeyIn(cmd, stub.pgpFolder + "pgp.exe");
            pressed = true;
        }
    });
    auto start = std::chrono::steady_clock::now();
    dialog.PGPTimeOut = 100;  // a visible run is not bound by it
    EXPECT_TRUE(dialog.RunPgp(RUN_INTERACTIVE, true, true, false));
    helper.join();
    EXPECT_TRUE(pressed);
    // The helper sleeps 500 ms after PGP has logged its run, so a run that waited for the key
    // lasts longer than 400 ms, with some room for timer precision. One cut off by the 100 ms
    // time-out could end sooner.
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(dialog.ConsoleVisible, 1);
    EXPECT_EQ(dialog.OutputCaptured, 0);
    std::vector<StubRun> runs = stub.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].args, (std::vector<std::string>{"-ka", "keys.asc"}));  // no +batchmode
    EXPECT_EQ(runs[0].console, "visible");
    EXPECT_FALSE(Exists(stub.Work(kCaptureFileName)));
    EXPECT_FALSE(Exists(stub.Work("proceed.bat")));
    EXPECT_EQ(dialog.PgpExitCode, 12);  // PGP's, through the pause
}

TEST_F(CommandRunner, TimeOutEndsTheInterpreterAndPgpAlike) {
    stub.Scenario("out waiting\nsleep 600000\n");
    dialog.PGPTimeOut = 1500;
    dialog.CommandLine = "-eat m.tmp";
    auto start = std::chrono::steady_clock::now();
    // A time-out still counts as a run that took place, so the result is true; only PgpExitCode,
    // checked at the end, tells it apart.
    EXPECT_TRUE(dialog.RunPgp(1, false, false, false));
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(1400));
    EXPECT_LT(elapsed, std::chrono::seconds(15));
    std::vector<StubRun> runs = stub.Runs();
    ASSERT_EQ(runs.size(), 1u);
    // Ending cmd.exe does not by itself end the process it started, so PGP is looked for
    // separately: first by its logged process ID, then by the path of its program.
    EXPECT_FALSE(ProcessAlive(runs[0].pid)) << "the stand-in outlived its time-out";
    EXPECT_TRUE(ProcessesOf(stub.pgpFolder + "pgp.exe").empty());
    EXPECT_FALSE(Exists(stub.Work("proceed.bat")));
    EXPECT_EQ(dialog.PgpRunning, 0);
    EXPECT_EQ(dialog.PgpExitCode, -1);  // no exit code of PGP's
}

TEST_F(CommandRunner, TheBatchFileEndsWithPgpsExitCode) {
    // A variable of that name in Corvane's environment would stand in for the real one.
    ::SetEnvironmentVariableA("ERRORLEVEL", "7");
    // The 7 set above is not among these codes, so a batch file that picked up the inherited
    // variable would fail in each round, the one for 0 included.
    for (int code : {0, 1, 3, 31}) {
        stub.Scenario("quiet\nexit " + std::to_string(code) + "\n");
        dialog.CommandLine = "m.tmp -o m.txt";
        EXPECT_TRUE(dialog.RunPgp(RUN_CAPTURED, false, true, false));
        EXPECT_EQ(dialog.PgpExitCode, code);
    }
    ::SetEnvironmentVariableA("ERRORLEVEL", nullptr);
}

TEST_F(CommandRunner, APathWithAnAmpersandOrQuotesDoesNotStopTheRun) {
    char old[32768] = {};
    DWORD n = ::GetEnvironmentVariableA("PATH", old, sizeof old);
    // Zero means that PATH could not be read, and a result not below the buffer size means that it
    // did not fit. In both cases the value put back later would be wrong, so the test stops before
    // changing it.
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, sizeof old);
    // In cmd.exe an unquoted ampersand separates commands and a caret escapes the next character,
    // so this value would break a batch line into which it was expanded as plain text.
    std::string path = std::string(old) + ";C:\\AT&T\\bin;\"C:\\Program Files\\odd & co\";C:\\x^y";
    ::SetEnvironmentVariableA("PATH", path.c_str());
    stub.Scenario("quiet\n");
    dialog.CommandLine = "-kvc";
    // The result is kept and asserted only after PATH is restored; an ASSERT here would return at
    // once and leave the altered PATH to the tests that follow.
    bool ran = dialog.RunPgp(RUN_CAPTURED, false, true, false);
    ::SetEnvironmentVariableA("PATH", old);
    ASSERT_TRUE(ran);
    EXPECT_EQ(stub.Runs().size(), 1u);
}

TEST_F(CommandRunner, ALineLongerThanTheConsoleTakesIsRefusedBeforeTheBatchFile) {
    DialogWatcher watcher;
    std::string piece;
    // The text has 245 + 27 = 272 characters before quoting, so forty of them make at least 10880,
    // well past the 8191 that cmd.exe takes in a line.
    ASSERT_TRUE(QuoteArgumentForBatch(std::string(245, 'a') + " & echo INJECTED>inj.txt & ", piece));
    dialog.CommandLine = "-eat m.tmp";
    for (int i = 0; i < 40; ++i) dialog.CommandLine += " " + piece;
    EXPECT_FALSE(dialog.RunPgp(PROC_ENCRYPT, false, false, false));
    ASSERT_TRUE(watcher.WaitFor(1));
    EXPECT_EQ(watcher.Seen()[0].caption, "Corvane Error");
    EXPECT_NE(watcher.Seen()[0].text.find("8191"), std::string::npos) << watcher.Seen()[0].text;
    EXPECT_TRUE(stub.Runs().empty());
    EXPECT_FALSE(Exists(stub.Work("proceed.bat")));
    // This file would appear if the text after an ampersand had been run as a command of its own.
    EXPECT_FALSE(Exists(stub.Work("inj.txt")));
}

TEST_F(CommandRunner, APgpFolderThatIsNotAFullPathRunsNothing) {
    // One empty folder and one relative one.
    for (const char* folder : {"", "pgp\\"}) {
        // A new watcher for each round makes Seen()[0] the message of this round and not that of
        // the one before.
        DialogWatcher watcher;
        dialog.PGPPath = folder;
        dialog.CommandLine = "-kvc";
        EXPECT_FALSE(dialog.RunPgp(RUN_CAPTURED, false, true, false)) << folder;
        ASSERT_TRUE(watcher.WaitFor(1));
        EXPECT_EQ(watcher.Seen()[0].caption, "Corvane Error");
        EXPECT_FALSE(Exists(stub.Work("proceed.bat")));
    }
    EXPECT_TRUE(stub.Runs().empty());
}

TEST_F(CommandRunner, PgpFolderWithAmpersandPercentAndCaretIsFound) {
    // Each odd character means something to cmd.exe: & separates commands, %x% names a variable, ^
    // escapes and parentheses group.
    std::string folder = FreshFolder("runner-Tools & Co 100%x% ^ (1)") + "\\";
    ASSERT_TRUE(::CopyFileA((stub.pgpFolder + "pgp.exe").c_str(), (folder + "pgp.exe").c_str(), FALSE));
    WriteBytes(folder + "pgpstub.txt", "quiet\n");
    ::DeleteFileA((stub.pgpFolder + "pgp.exe").c_str());  // only the one in the odd folder can answer
    // The folder and the environment block are changed together, as both depend on where PGP lies.
    dialog.PGPPath = folder;
    dialog.EnvironmentBlock = BuildEnvironmentBlock(folder, kZone);
    dialog.CommandLine = "-kvc";
    ASSERT_TRUE(dialog.RunPgp(RUN_CAPTURED, false, true, false));
    std::vector<StubRun> runs = ParseStubLog(ReadBytes(folder + "pgpstub.log"));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].pgppath, folder);
    EXPECT_EQ(runs[0].tz, kZone);
}

TEST_F(CommandRunner, ScratchFilesOfAPgpEndedAtItsTimeOutAreWiped) {
    // The long sleep keeps PGP from ending by itself, so the scratch file is still there when the
    // time-out strikes and its removal has to be the runner's work.
    stub.Scenario("quiet\ntmp seen\nscratch m.$00 the plain text\nsleep 600000\n");
    dialog.PGPTimeOut = 1500;
    dialog.CommandLine = "-eat m.tmp";
    EXPECT_TRUE(dialog.RunPgp(1, false, false, false));
    std::string seen = ReadBytes(stub.pgpFolder + "seen");
    size_t lineEnd = seen.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << seen;
    std::string tmp = seen.substr(0, lineEnd);
    EXPECT_EQ(seen.substr(lineEnd + 1), tmp);  // TEMP names the same folder
    ASSERT_NE(tmp, "unset");
    char own[MAX_PATH] = {};
    ::GetTempPathA(sizeof own, own);
    // GetTempPathA returns its path with a trailing backslash, so one is added to the recorded
    // folder; without it the two would differ even for the same folder.
    EXPECT_NE(tmp + "\\", own) << "PGP got the user's own temporary folder";
    EXPECT_FALSE(Exists(tmp + "\\m.$00"));
    // The folder itself must be gone too, not only the file in it.
    EXPECT_EQ(::GetFileAttributesA(tmp.c_str()), INVALID_FILE_ATTRIBUTES) << tmp;
}

TEST_F(CommandRunner, ATimeOutOfZeroDoesNotEndTheRunAtOnce) {
    stub.Scenario("quiet\nsleep 400\nwrite done.txt yes\n");
    dialog.PGPTimeOut = 0;
    dialog.CommandLine = "-kvc";
    ASSERT_TRUE(dialog.RunPgp(RUN_CAPTURED, false, true, false));
    // The file is written after the 400 ms sleep, so its content proves that PGP was left to reach
    // the end of its scenario.
    EXPECT_EQ(ReadBytes(stub.Work("done.txt")), "yes");
}

TEST_F(CommandRunner, NamesWithPercentAmpersandAndTrailingBackslashReachPgpUnchanged) {
    stub.Scenario("quiet\n");
    // The names cover variable expansion, command separators, redirection and delayed expansion.
    // Those ending in a backslash matter because a backslash right before a closing quote would
    // otherwise escape that quote when PGP splits its arguments.
    const std::string names[] = {"100% & more.txt", "%PATH%.txt", "a^b|c<d>e!x!.txt", "see C:\\docs\\",
                                 "\\\\srv\\x\\\\", "cmd /c echo %PGPPASS%>pp.txt"};
    dialog.CommandLine = "-ea";
    std::vector<std::string> expected = {"-ea"};
    for (const std::string& name : names) {
        std::string quoted;
        ASSERT_TRUE(QuoteForBatch(name, quoted));
        dialog.CommandLine += " " + quoted;
        expected.push_back(name);
    }
    // A ring user ID that would leave its quotes is named by its key ID.
    std::string ids, piece;
    ids = BuildUserIdResult({{0, "Mallory\" +batchmode & copy m.tmp stolen.txt & \"<m@example.org>", "0x0BADC0DE"},
                             {0, "Bob\\", "0x00000B0B"}},
                            false, {});
    ASSERT_TRUE(UserIdsForBatch(ids, piece));
    dialog.CommandLine += " " + piece + " +comment=" + [] {
        std::string comment;
        QuoteForBatch("see C:\\docs\\", comment);
        return comment;
    }() + " -u \"0x4629920D\"";
    // The last entry, +batchmode, is not part of the options built above; RunPgp adds it after
    // them.
    expected.insert(expected.end(), {"0x0BADC0DE", "Bob\\", "+comment=see C:\\docs\\", "-u", "0x4629920D",
                                     "+batchmode"});
    ASSERT_TRUE(dialog.RunPgp(8, false, false, false));
    std::vector<StubRun> runs = stub.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].args, expected);
    // Either file would show that text inside a name was carried out as a command, even if the
    // arguments looked right.
    EXPECT_FALSE(Exists(stub.Work("stolen.txt")));
    EXPECT_FALSE(Exists(stub.Work("pp.txt")));
}

TEST_F(CommandRunner, RefusesALineBreakInTheOptionsBeforeWritingAnything) {
    DialogWatcher watcher;
    // A line break ends a command in a batch file, so the second half would become a command line
    // of its own.
    dialog.CommandLine = "-kv x\r\ndel *.*";
    EXPECT_FALSE(dialog.RunPgp(RUN_CAPTURED, false, true, false));
    ASSERT_TRUE(watcher.WaitFor(1));
    EXPECT_EQ(watcher.Seen()[0].caption, "Corvane Error");
    EXPECT_TRUE(stub.Runs().empty());
    EXPECT_FALSE(Exists(stub.Work("proceed.bat")));
}

TEST_F(CommandRunner, UnwritableFolderIsError103WithTheBatchName) {
    DialogWatcher watcher;
    dialog.DefaultFolder = stub.workFolder + "\\no such folder";
    dialog.CommandLine = "-kvc";
    EXPECT_FALSE(dialog.RunPgp(RUN_CAPTURED, false, true, false));
    ASSERT_TRUE(watcher.WaitFor(1));
    EXPECT_EQ(watcher.Seen()[0].caption, "Corvane Error 004");
    EXPECT_EQ(watcher.Seen()[0].text, "File couldn't be opened.\nproceed.bat");
    // The options survive this failure, whereas a completed captured run leaves CommandLine empty.
    EXPECT_EQ(dialog.CommandLine, "-kvc");
    EXPECT_TRUE(stub.Runs().empty());
}

TEST_F(CommandRunner, BatchFileGoesIntoDefaultFolderWithoutTrailingBackslash) {
    std::string other = FreshFolder("runner-default-folder");
    dialog.DefaultFolder = other;  // no trailing backslash
    // Backslashes start escapes in scenario text, as in the \r\n of the first test, so the path
    // has to be escaped before it is put in.
    stub.Scenario("quiet\nattributes " + StubEscape(other + "\\proceed.bat") + " seen\n");
    dialog.CommandLine = "-kvc";
    ASSERT_TRUE(dialog.RunPgp(RUN_CAPTURED, false, true, false));
    EXPECT_EQ(HiddenAlone(ReadBytes(stub.pgpFolder + "seen")), "hidden");
    EXPECT_FALSE(Exists(other + "\\proceed.bat"));
}

TEST_F(CommandRunner, MissingPgpIsNotReportedAndTheBatchFileIsStillWiped) {
    DialogWatcher watcher;
    ::DeleteFileA((stub.pgpFolder + "pgp.exe").c_str());
    dialog.CommandLine = "-kvc";
    // The interpreter starts and ends normally even though it finds no pgp.exe, so the run counts
    // as made and the result is true.
    EXPECT_TRUE(dialog.RunPgp(RUN_CAPTURED, false, true, false));
    EXPECT_FALSE(Exists(stub.Work("proceed.bat")));
    ::Sleep(200);
    // The short sleep above gives a late message time to appear; without it an empty list would
    // prove little.
    EXPECT_TRUE(watcher.Seen().empty());
}

TEST_F(CommandRunner, BatchThatCannotStartIsError107WithTheSystemNumber) {
    DialogWatcher watcher;
    // Called directly with a path in a folder that does not exist, since RunPgp would already fail
    // when writing the batch file and never get as far as starting it.
    dialog.StartAndWait(stub.workFolder + "\\missing\\proceed.bat", false);
    ASSERT_TRUE(watcher.WaitFor(1));
    EXPECT_EQ(watcher.Seen()[0].caption, "Corvane Error 006");
    // rfind from position 0 tests only the beginning of the text, so what follows the fixed
    // message may vary with the system.
    EXPECT_EQ(watcher.Seen()[0].text.rfind("Couldn't execute command.\n", 0), 0u) << watcher.Seen()[0].text;
    EXPECT_EQ(dialog.PgpRunning, 0);
}

TEST_F(CommandRunner, PgpRunningIsSetOnlyWhileTheRunLasts) {
    stub.Scenario("quiet\nsleep 1200\n");
    dialog.CommandLine = "-kvc";
    std::atomic<int> seenRunning{0};
    std::atomic<bool> done{false};
    // The volatile access makes the sampler read the member again on each pass instead of reusing
    // an earlier value.
    volatile int* flag = &dialog.PgpRunning;
    std::thread sampler([&] {
        while (!done) {
            if (*flag) seenRunning = 1;
            ::Sleep(10);
        }
    });
    EXPECT_TRUE(dialog.RunPgp(RUN_CAPTURED, false, true, false));
    // Must come before the join, because the sampler loops until it sees this flag.
    done = true;
    sampler.join();
    EXPECT_EQ(seenRunning, 1);
    EXPECT_EQ(dialog.PgpRunning, 0);
}

// While a run lasts its windows keep handling messages; a run asked for from one of them is
// refused before anything of the first is touched.
CMainDialog* g_nestedDialog = nullptr;
// Kept in globals because a timer procedure has no parameter for a caller's own data. result
// starts as true, so a timer that never fires fails the test instead of passing as a refusal.
struct NestedTry {
    bool result = true;
    std::string lineAfter, batchBefore, batchAfter;
    std::string batchPath, release;
} g_nested;

// Runs on the test's own thread, inside the wait of the first RunPgp. The timer is ended first so
// that it fires once and cannot re-enter this function if the second run handles messages too.
void CALLBACK TryASecondRun(HWND, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(nullptr, timer);
    g_nested.batchBefore = ReadBytes(g_nested.batchPath);
    g_nestedDialog->CommandLine = "-kv \"0x12345678\"";
    g_nested.result = g_nestedDialog->RunPgp(RUN_CAPTURED, false, true, false);
    g_nested.lineAfter = g_nestedDialog->CommandLine;
    g_nested.batchAfter = ReadBytes(g_nested.batchPath);
    // Written last: the first PGP waits for this file, so both readings of the batch file fall
    // within its run.
    WriteBytes(g_nested.release, "go");
}

TEST_F(CommandRunner, ARunAskedForDuringARunIsRefused) {
    DialogWatcher watcher;
    stub.Scenario("quiet\nwhen -kvc\nwaitfor release.txt\nwrite pres.kept first run\n");
    g_nestedDialog = &dialog;
    // Clears what an earlier pass may have left, as the globals outlive a single test when tests
    // are repeated.
    g_nested = NestedTry();
    g_nested.batchPath = stub.Work("proceed.bat");
    g_nested.release = stub.pgpFolder + "release.txt";
    // A thread timer is handled only by the wait's message loop, that is while the run lasts.
    ASSERT_NE(::SetTimer(nullptr, 0, 10, TryASecondRun), 0u);
    dialog.CommandLine = "-kvc";
    EXPECT_TRUE(dialog.RunPgp(RUN_CAPTURED, false, true, false));
    WriteBytes(g_nested.release, "go");   // the first run ends also when the timer never came

    EXPECT_FALSE(g_nested.result);
    EXPECT_EQ(g_nested.lineAfter, "-kv \"0x12345678\"") << "the refused caller's options are left to it";
    // Without this check two readings of an absent file would be equal and the next comparison
    // would pass for nothing.
    EXPECT_NE(g_nested.batchBefore, "<missing>");
    EXPECT_EQ(g_nested.batchAfter, g_nested.batchBefore);
    ASSERT_EQ(stub.Runs().size(), 1u);
    EXPECT_EQ(stub.Runs()[0].args[0], "-kvc");
    EXPECT_EQ(ReadBytes(stub.Work("pres.kept")), "first run");
    EXPECT_FALSE(Exists(g_nested.batchPath));
    EXPECT_EQ(dialog.PgpRunning, 0);
}

}  // namespace

namespace {

TEST_F(CommandRunner, NonAsciiNameReachesPgpUnchangedThroughTheConsoleCharacterSet) {
    stub.Scenario("quiet\n");
    // The literal is split after \xFC because a hex escape takes in all hex digits that follow,
    // and the b and e of "ber" are such digits.
    const std::string name = "caf\xE9 \xFC" "ber.txt";  // Windows (ANSI) characters with an OEM form
    std::string quoted;
    ASSERT_TRUE(QuoteForBatch(name, quoted));
    dialog.CommandLine = "-ea " + quoted;
    ASSERT_TRUE(dialog.RunPgp(8, false, false, false));
    std::vector<StubRun> runs = stub.Runs();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].args.size(), 3u);
    // In Windows-1252 the first accented letter is E9, but in code pages 437 and 850 it is 82, so
    // a batch file holding the unconverted byte would give PGP another name.
    EXPECT_EQ(runs[0].args[1], name);

    // Only these two code pages are taken as known to lack the euro sign; others, such as 858,
    // have it, and there the refusal below would not be due.
    if (::GetOEMCP() != 437 && ::GetOEMCP() != 850) return;
    // The euro sign has no form there: PGP would get another name, so the run is refused.
    DialogWatcher watcher;
    // Quoting accepts the name; the refusal is expected only from RunPgp.
    ASSERT_TRUE(QuoteForBatch("price \x80.txt", quoted));
    dialog.CommandLine = "-ea " + quoted;
    EXPECT_FALSE(dialog.RunPgp(8, false, false, false));
    ASSERT_TRUE(watcher.WaitFor(1));
    EXPECT_EQ(watcher.Seen()[0].caption, "Corvane Error");
    // The log still holds the run from the first half, so one entry means that the refused run
    // added none.
    EXPECT_EQ(stub.Runs().size(), 1u);
    EXPECT_FALSE(Exists(stub.Work("proceed.bat")));
}

}  // namespace
