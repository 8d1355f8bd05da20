// The file procedures run for real: files of the user's in a test folder, the stand-in writing its
// outputs next to them as PGP does, the open-file dialogs and results windows answered from a
// watcher thread.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/win32/short_path.h"
#include "pgp/batch_file.h"
#include "procedure_test_support.h"
#include "procedures/procedure_code.h"
#include "runner_test_support.h"
#include "sample_rings.h"
#include "text/clipboard_kind.h"

namespace {

using namespace runner_test;
using procedure_test::ClipboardText;
using procedure_test::SetClipboardText;
using procedure_test::TestDialog;
using settings_test::MessageCapture;
using Strings = std::vector<std::string>;

// Default contents for File. Tests compare it byte for byte with what is read back, so both an
// encrypted source left untouched and a restored plaintext are checked, line ending included.
const char kFileText[] = "The plans, as a file.\r\n";

// The test thread calls RunProcedure through Run, while the watcher thread closes the windows that
// call opens and records what they said. A test writes a stub scenario, creates its files, sets
// answer if it expects a question, runs the procedure, then reads the stub's recorded runs, the
// result windows and the captured messages.
class FileProcedure : public testing::Test {
protected:
    void SetUp() override {
        // Folders carry the test's name, so tests do not meet each other's outputs. GTEST_SKIP
        // returns from here, and TearDown then finds null pointers, on which reset does nothing.
        if (!stub.Make(std::string("file-") + testing::UnitTest::GetInstance()->current_test_info()->name()))
            GTEST_SKIP() << "CORVANE_PGPSTUB is not set or the stand-in is not built";
        UseStub(d, stub);
        d.DefaultUserAvailable = 1;
        d.DefaultUserID = "\"0x40B7B329\"";
        d.EncryptToDefaultUser = 1;
        d.SavePassPhrase = 1;
        // With a pass phrase already held, signing and decrypting go ahead without a dialog; the
        // refused pass phrase test relies on this entry being dropped.
        d.PassPhrases.Hold("", "alice secret");
        d.ArmorFiles = 1;
        d.CopyArmoredFiles = 1;
        d.ShortFileNames = 0;
        // The user's files live apart from the current folder set next, so an output written
        // beside its source cannot be confused with the capture file, which is looked for in the
        // work folder.
        files = FreshFolder(std::string("file-") + testing::UnitTest::GetInstance()->current_test_info()->name() +
                            "-files");
        folder.reset(new CurrentFolder(stub.workFolder));
        // Runs on the watcher's thread, so everything it records is written under the mutex. The
        // two kinds of result window are handled before answer is consulted, which means a test's
        // own handler never sees them.
        watcher.reset(new DialogWatcher([this](HWND w, const SeenWindow& seen) -> WORD {
            std::lock_guard<std::mutex> lock(mutex);
            if (seen.caption == "Check signature" || seen.caption == "Decrypt file") {
                // The file check happens while the window is still open. It tells whether the
                // capture was already deleted when the user began reading, which a check after Run
                // could not show.
                shown.push_back({seen.caption, ResultsText(w), Exists(stub.Work(kCaptureFileName))});
                return IDOK;
            }
            // A test process has no taskbar icon, so a file that wrote nothing is told in a window.
            if (seen.caption == "Nothing written") {
                nothingWritten.push_back(ResultsText(w));
                return IDOK;
            }
            if (answer) return answer(w, seen);
            return 0;
        }));
    }
    // The watcher has to go first. Its callback uses mutex, shown and answer, which are declared
    // after it and so would be destroyed before it if this were left to the destructor.
    void TearDown() override {
        watcher.reset();
        folder.reset();
        if (d.SystemMenu) ::DestroyMenu(d.SystemMenu);
        d.SystemMenu = nullptr;
    }
    // Returns the full path even if the write failed; the failure is recorded and the test
    // continues.
    std::string File(const std::string& name, const std::string& text = kFileText) {
        std::string path = files + "\\" + name;
        EXPECT_TRUE(WriteBytes(path, text)) << path;
        return path;
    }
    // Puts a known text on the clipboard before the procedure starts. Finding that text afterwards
    // means nothing was copied, so tests can check for a copy without knowing the armored
    // contents.
    bool Run(int code, const std::string& file, const std::string& recipients = "\"0x61538389\"", int flag = 0) {
        EXPECT_TRUE(SetClipboardText("clipboard before"));
        d.ClipboardClass = ClipUnknown;
        return d.RunProcedure(code, file, recipients, flag);
    }
    // Hands out a copy taken under the lock. Callers must copy a text out of it as well, since a
    // reference into the returned vector would dangle once the statement ends.
    std::vector<Shown> Results() {
        std::lock_guard<std::mutex> lock(mutex);
        return shown;
    }
    std::vector<std::string> NothingWritten() {
        std::lock_guard<std::mutex> lock(mutex);
        return nothingWritten;
    }
    // A run that did not happen gives the marker "<no run>", so a comparison fails with a readable
    // difference instead of reading past the end.
    std::vector<std::string> Args(size_t run = 0) {
        std::vector<StubRun> runs = stub.Runs();
        return run < runs.size() ? runs[run].args : Strings{"<no run>"};
    }
    // A report PGP prints, as a file in the PGP folder for the stand-in's "print".
    std::string Report(const char* name, const std::string& text) {
        // Joined without a separator, unlike the path in File, so pgpFolder has to end in one.
        std::string path = stub.pgpFolder + name;
        EXPECT_TRUE(WriteBytes(path, text));
        return path;
    }

    StubInstall stub;
    TestDialog d;
    std::string files;
    std::unique_ptr<CurrentFolder> folder;
    std::unique_ptr<DialogWatcher> watcher;
    std::mutex mutex;
    std::vector<Shown> shown;
    std::vector<std::string> nothingWritten;
    // Optional handler for questions a single test expects. It returns the button to press, or 0
    // for a window it does not know; while empty it is skipped.
    std::function<WORD(HWND, const SeenWindow&)> answer;
    // Collects the messages the program would show. Many tests end by expecting it empty, which
    // proves no error was reported along the way.
    MessageCapture capture;
};

// The names hold characters a command shell would interpret, spaces, bytes outside ASCII, no
// extension and two dots. Each must reach PGP as one unchanged argument.
TEST_F(FileProcedure, EncryptWritesNextToTheFileAndCopiesTheArmorWhateverTheName) {
    stub.Scenario("quiet\nfileops\n");
    for (const char* name : {"plain.txt", "100% & ^ ! plans.txt", "caf\xE9 r\xE9sum\xE9.doc", "no extension",
                             "two.dots.txt"}) {
        std::string path = File(name);
        // The number of runs so far is also the index of the next one, so Args(before) below reads
        // this name's run.
        size_t before = stub.Runs().size();
        EXPECT_TRUE(Run(PROC_FILE_ENCRYPT, path)) << name;
        ASSERT_EQ(stub.Runs().size(), before + 1) << name;
        // The second key is the default user's, added because EncryptToDefaultUser is on. The
        // quotes around both IDs in the settings do not reach PGP's arguments.
        EXPECT_EQ(Args(before), (Strings{"-ea", path, "0x61538389", "0x40B7B329", "+batchmode"})) << name;
        // Only the last extension is replaced: "two.dots.txt" gives "two.dots.asc", and "no
        // extension" gives "no extension.asc". The dot is looked for in the name alone, because a
        // dot in a folder name would otherwise cut the path there.
        std::string dot = std::string(name).find('.') == std::string::npos ? path : path.substr(0, path.rfind('.'));
        std::string armored = ReadBytes(dot + ".asc");
        EXPECT_EQ(armored.rfind("-----BEGIN PGP MESSAGE-----", 0), 0u) << name;
        EXPECT_EQ(ClipboardText(), armored) << name;
        EXPECT_FALSE(procedure_test::IsHidden(dot + ".asc")) << "the user's file is not hidden";
        EXPECT_EQ(ReadBytes(path), kFileText) << "the user's file is not changed";
    }
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_FALSE(Exists(stub.Work("proceed.bat")));
}

// ArmorFiles picks both the option and the extension, while CopyArmoredFiles matters only when
// armor is on. With 0 and 1, PGP gets "-e", writes a .pgp file and the clipboard stays as it was.
TEST_F(FileProcedure, CopyOnlyWithArmorAndCopyOnBothOn) {
    stub.Scenario("quiet\nfileops\n");
    struct Case {
        int armor, copy;
        const char* option;
        bool copied;
    } cases[] = {{1, 1, "-ea", true}, {1, 0, "-ea", false}, {0, 1, "-e", false}, {0, 0, "-e", false}};
    int n = 0;
    for (const Case& c : cases) {
        d.ArmorFiles = c.armor;
        d.CopyArmoredFiles = c.copy;
        // A new name per case keeps an earlier case's output from raising the "File exists"
        // question.
        std::string path = File("case" + std::to_string(n++) + ".txt");
        EXPECT_TRUE(Run(PROC_FILE_ENCRYPT, path));
        EXPECT_EQ(stub.Runs().back().args[0], c.option);
        EXPECT_EQ(ClipboardText() != "clipboard before", c.copied) << c.armor << c.copy;
        EXPECT_TRUE(Exists(path.substr(0, path.size() - 4) + (c.armor ? ".asc" : ".pgp")));
    }
    EXPECT_TRUE(capture.messages().empty());
}

// Covers three states of the armored result: none written, an old one already there, and one under
// PGP's alternative extension.
TEST_F(FileProcedure, MissingOrStaleArmoredResultIsReportedAndNothingIsCopied) {
    std::string path = File("report.txt");
    stub.Scenario("quiet\n");
    EXPECT_FALSE(Run(PROC_FILE_ENCRYPT, path));
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text, "File couldn't be opened.\n" + files + "\\report.a??");
    // An earlier result is asked about before PGP runs; cancelled, it stays and nothing is copied.
    ASSERT_TRUE(WriteBytes(files + "\\report.asc", "an old message"));
    stub.Scenario("quiet\nfileops\n");
    int asked = 0;
    answer = [&asked](HWND, const SeenWindow& seen) -> WORD { return seen.caption == "File exists" ? (++asked, IDCANCEL) : 0; };
    size_t runs = stub.Runs().size();
    EXPECT_FALSE(Run(PROC_FILE_ENCRYPT, path));
    answer = nullptr;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(stub.Runs().size(), runs);
    // The one message is still that of the first run; cancelling the question adds none.
    EXPECT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(ClipboardText(), "clipboard before");
    EXPECT_EQ(ReadBytes(files + "\\report.asc"), "an old message");
    ASSERT_TRUE(::DeleteFileA((files + "\\report.asc").c_str()));
    // The second name PGP uses is found.
    stub.Scenario("quiet\nwrite " + StubEscape(files + "\\report.as1") + " -----BEGIN PGP MESSAGE-----\\r\\n\n");
    EXPECT_TRUE(Run(PROC_FILE_ENCRYPT, path));
    EXPECT_EQ(ClipboardText(), "-----BEGIN PGP MESSAGE-----\r\n");
}

// The short form must be used twice: as PGP's argument, and again when looking for the .asc file,
// which PGP names after the path it was given.
TEST_F(FileProcedure, ShortNamesOnTheCommandLineAndForTheArmoredResult) {
    stub.Scenario("quiet\nfileops\n");
    d.ShortFileNames = 1;
    std::string path = File("A Rather Long Name.txt");
    std::string shortPath = path;
    ToShortPath(shortPath);
    // On a volume that keeps no short names the path would come back unchanged and the rest would
    // prove nothing, so the test stops here.
    ASSERT_NE(shortPath, path);
    EXPECT_TRUE(Run(PROC_FILE_ENCRYPT, path));
    EXPECT_EQ(Args(), (Strings{"-ea", shortPath, "0x61538389", "0x40B7B329", "+batchmode"}));
    std::string armored = ReadBytes(shortPath.substr(0, shortPath.size() - 4) + ".asc");
    EXPECT_EQ(armored.rfind("-----BEGIN PGP MESSAGE-----", 0), 0u) << armored;
    EXPECT_EQ(ClipboardText(), armored);
    EXPECT_TRUE(capture.messages().empty());
}

// Follows one file through several procedures. The argument lists are indexed by run, so a
// cancelled procedure must add no run or the later indexes would shift.
TEST_F(FileProcedure, SignersRecipientsConventionalAndShortNames) {
    stub.Scenario("quiet\n");
    // The scenario writes no outputs. With copying on, the missing .asc file would be reported as
    // a failure.
    d.CopyArmoredFiles = 0;
    std::string path = File("Long Name Of A File.txt");
    EXPECT_TRUE(Run(PROC_FILE_ENCRYPT_SIGN, path));
    EXPECT_EQ(Args(0), (Strings{"-esa", path, "0x61538389", "0x40B7B329", "-u", "0x40B7B329", "+batchmode"}));
    EXPECT_TRUE(stub.Runs()[0].pgppassSet);
    EXPECT_TRUE(Run(PROC_FILE_SIGN, path));
    EXPECT_EQ(Args(1), (Strings{"-sb", path, "-u", "0x40B7B329", "+batchmode"}));

    // Conventional by the flag: PGP asks in its console.
    {
        PauseAnswerer none(stub, 99);  // no pause: nothing to answer
        EXPECT_TRUE(Run(PROC_FILE_ENCRYPT, path, "", 1));
    }
    // No recipient, no default user and no "+batchmode": that option would keep PGP from asking
    // for the pass phrase in its console.
    EXPECT_EQ(Args(2), (Strings{"-ca", path}));
    EXPECT_EQ(stub.Runs()[2].console, "visible");

    d.ShortFileNames = 1;
    std::string shortPath = path;
    ToShortPath(shortPath);
    ASSERT_NE(shortPath, path);
    EXPECT_TRUE(Run(PROC_FILE_DECRYPT, path));
    EXPECT_EQ(Args(3), (Strings{"-p", shortPath, "+batchmode"}));

    // No default user: the sender is asked for each file; cancel runs nothing.
    d.DefaultUserAvailable = 0;
    int asked = 0;
    answer = [&asked](HWND, const SeenWindow& seen) -> WORD { return seen.caption == "Sender" ? (++asked, IDCANCEL) : 0; };
    EXPECT_FALSE(Run(PROC_FILE_SIGN, path));
    EXPECT_FALSE(Run(PROC_FILE_ENCRYPT_SIGN, path));
    EXPECT_EQ(asked, 2);
    // Four runs so far: encrypt and sign, sign, conventional, decrypt. The two cancelled attempts
    // added none.
    EXPECT_EQ(stub.Runs().size(), 4u);

    // Conventional by the setting: PGP asks for that pass phrase too, so it gets a console.
    d.DefaultUserAvailable = 1;
    d.ConventionalEncryption = 1;
    EXPECT_TRUE(Run(PROC_FILE_ENCRYPT_SIGN, path, ""));
    // ShortFileNames is still on, hence the short path. The signer is still named, but
    // "+batchmode" is again left out because PGP must be able to ask.
    EXPECT_EQ(Args(4), (Strings{"-csa", shortPath, "-u", "0x40B7B329"}));
    EXPECT_EQ(stub.Runs()[4].console, "visible");
    EXPECT_TRUE(capture.messages().empty());
}

// A plain decryption succeeds silently and a signed one opens a window. The second half checks
// that files of the user's in the current folder survive, even one bearing the capture's name.
TEST_F(FileProcedure, DecryptShowsOnlyASignatureReport) {
    std::string signedReport = Report("report-signed.txt", sample_rings::SignedMessageDecryptionReport());
    d.RestoreFileName = 1;
    std::string plain = File("plans.txt");
    std::string signedPlain = File("signed.txt");
    stub.Scenario("quiet\nfileops\n");
    ASSERT_TRUE(Run(PROC_FILE_ENCRYPT, plain));
    ASSERT_TRUE(Run(PROC_FILE_ENCRYPT, signedPlain));
    // Removed so that its return proves the decryption wrote it, and so that no existing output is
    // asked about.
    ASSERT_TRUE(::DeleteFileA(plain.c_str()));
    stub.Scenario("quiet\nfileops\nwhen signed\nprint " + StubEscape(signedReport) + "\n");

    EXPECT_TRUE(Run(PROC_FILE_DECRYPT, files + "\\plans.asc"));
    EXPECT_EQ(Args(2), (Strings{"-p", files + "\\plans.asc", "+batchmode"}));
    EXPECT_EQ(ReadBytes(plain), kFileText) << "PGP restores the stored name";
    EXPECT_TRUE(Results().empty());

    d.RestoreFileName = 0;
    EXPECT_TRUE(Run(PROC_FILE_DECRYPT, files + "\\signed.asc"));
    // With RestoreFileName off there is no "-p", and the output is the message's name without its
    // extension: signed.asc becomes "signed", the file deleted further down before each new run.
    EXPECT_EQ(Args(3), (Strings{files + "\\signed.asc", "+batchmode"}));
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].caption, "Check signature");
    const std::string report = Results()[0].text;
    EXPECT_EQ(report.rfind("File has signature.", 0), 0u) << report;
    EXPECT_NE(report.find("Good signature from user \"Alice Admin <alice@example.org>\"."), std::string::npos);
    EXPECT_EQ(report.find("Plaintext filename"), std::string::npos) << report;
    EXPECT_FALSE(Results()[0].captureLeft) << "the capture outlived its reading";
    EXPECT_FALSE(Exists(stub.Work(kCaptureFileName)));
    EXPECT_TRUE(capture.messages().empty());

    // A report of the user's in the current folder (a dropped file's) is no name of Corvane's.
    ASSERT_TRUE(WriteBytes(stub.Work("pres.txt"), "my notes"));
    ASSERT_TRUE(::DeleteFileA((files + "\\signed").c_str()));
    EXPECT_TRUE(Run(PROC_FILE_DECRYPT, files + "\\signed.asc"));
    EXPECT_EQ(ReadBytes(stub.Work("pres.txt")), "my notes");
    EXPECT_EQ(stub.Runs().size(), 5u);
    EXPECT_TRUE(capture.messages().empty());
    // A file of the user's that takes the capture's own name is kept, and the run refused (the
    // output of the run before is gone, so no question about it comes first).
    ASSERT_TRUE(::DeleteFileA((files + "\\signed").c_str()));
    ASSERT_TRUE(WriteBytes(stub.Work(kCaptureFileName), "mine too"));
    EXPECT_FALSE(Run(PROC_FILE_DECRYPT, files + "\\signed.asc"));
    EXPECT_EQ(ReadBytes(stub.Work(kCaptureFileName)), "mine too");
    // Still two encryptions and three decryptions: the refusal came before PGP was started.
    EXPECT_EQ(stub.Runs().size(), 5u);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_NE(capture.messages()[0].text.find(kCaptureFileName), std::string::npos);
}

TEST_F(FileProcedure, ADecryptionPgpRefusedShowsWhatPgpSaidAndFails) {
    // PGP's own outputs: an unsigned message ends with 1 and names the plaintext file; a wrong
    // pass phrase ends with 31, an output file that exists with 3. A refused pass phrase is
    // forgotten, so that case comes last.
    struct { const char* outcome; int exitCode; bool failed; } cases[] = {
        {"plain", 1, false},
        {"exists", 3, true},
        {"nosecretkey", 31, true},
        {"wrongpass", 31, true},
    };
    // The body is never decrypted, since the scenarios below have no "fileops"; only the report
    // and exit code vary.
    std::string letter = File("letter.asc", "-----BEGIN PGP MESSAGE-----\r\n\r\nhIwD\r\n-----END PGP MESSAGE-----\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        std::string output = Report((std::string("report-") + c.outcome + ".txt").c_str(), sample_rings::DecryptionReport(c.outcome));
        stub.Scenario("quiet\nprint " + StubEscape(output) + "\nexit " + std::to_string(c.exitCode) + "\n");
        size_t before = Results().size();
        if (std::string(c.outcome) == "wrongpass") {
            // Refused: the dialog comes back once before anything is shown; cancelled, nothing is.
            int asked = 0;
            answer = [&asked](HWND, const SeenWindow& seen) -> WORD {
                if (seen.caption != "Pass phrase") return 0;
                ++asked;
                return IDCANCEL;
            };
            EXPECT_FALSE(Run(PROC_FILE_DECRYPT, letter));
            answer = nullptr;
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(Results().size(), before);
            EXPECT_FALSE(Exists(stub.Work("pres.txt")));
            continue;
        }
        EXPECT_EQ(Run(PROC_FILE_DECRYPT, letter), !c.failed);
        if (!c.failed) {
            EXPECT_EQ(Results().size(), before);
            // PGP's output named a file it did not write.
            ASSERT_EQ(NothingWritten().size(), 1u);
            EXPECT_EQ(NothingWritten()[0].rfind("Decrypting letter.asc wrote no file.", 0), 0u) << NothingWritten()[0];
            continue;
        }
        ASSERT_EQ(Results().size(), before + 1);
        EXPECT_EQ(Results().back().caption, "Decrypt file");
        const std::string text = Results().back().text;
        EXPECT_EQ(text.rfind("File is encrypted.", 0), 0u) << text;
        EXPECT_EQ(text.find('\a'), std::string::npos) << "the beeps are gone";
        EXPECT_FALSE(Results().back().captureLeft) << "the capture stayed while PGP's words were shown";
        EXPECT_FALSE(Exists(stub.Work(kCaptureFileName)));
    }
    EXPECT_TRUE(d.PassPhrases.Empty()) << "the pass phrase PGP refused is forgotten";
    EXPECT_TRUE(capture.messages().empty());
}

// Three rounds: first dialog cancelled, second cancelled, both answered. The check is then
// repeated with PGP's console visible.
TEST_F(FileProcedure, CheckChoosesBothFilesOrEndsWhenEitherIsCancelled) {
    std::string report = Report("report-detached.txt", sample_rings::DetachedSignatureReport());
    stub.Scenario("quiet\nprint " + StubEscape(report) + "\n");
    std::string data = File("data.txt"), sig = File("data.txt.sig", "\x89 signature");
    std::string offered;
    auto choose = [&](bool firstOk, bool secondOk) {
        // The two flags are captured by value because they are parameters of choose, which has
        // returned by the time the watcher calls this handler. The paths and offered belong to the
        // test and outlive it, so references are enough.
        answer = [&, firstOk, secondOk](HWND w, const SeenWindow& seen) -> WORD {
            char name[MAX_PATH] = {};
            if (seen.caption == "Select signature certificate file") {
                if (!firstOk) return IDCANCEL;
                ::SendDlgItemMessageA(w, 0x47C, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(sig.c_str()));
                return IDOK;
            }
            if (seen.caption == "Select signed file") {
                ::SendDlgItemMessageA(w, 0x47C, WM_GETTEXT, sizeof name, reinterpret_cast<LPARAM>(name));
                // Read before the handler types its own path, so this is the name the program
                // proposed.
                offered = name;
                if (!secondOk) return IDCANCEL;
                ::SendDlgItemMessageA(w, 0x47C, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(data.c_str()));
                return IDOK;
            }
            return 0;
        };
    };
    choose(false, true);
    // Cancelling a choice here still counts as success, unlike the cancelled "Sender" question
    // when signing, where Run returns false.
    EXPECT_TRUE(Run(PROC_FILE_CHECK, ""));
    choose(true, false);
    EXPECT_TRUE(Run(PROC_FILE_CHECK, ""));
    // The first name without its last extension.
    EXPECT_TRUE(offered == "data.txt" || offered == data) << offered;
    EXPECT_TRUE(stub.Runs().empty());

    choose(true, true);
    EXPECT_TRUE(Run(PROC_FILE_CHECK, ""));
    ASSERT_EQ(stub.Runs().size(), 1u);
    // The signature file comes first and the signed file second, the order PGP takes them in.
    EXPECT_EQ(Args(), (Strings{sig, data, "+batchmode"}));
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_NE(Results()[0].text.find("Good signature"), std::string::npos) << Results()[0].text;

    // With ShowDosWindow PGP reports in its console, which waits for a key; no window follows.
    d.ShowDosWindow = 1;
    {
        PauseAnswerer answerer(stub, 2);
        EXPECT_TRUE(Run(PROC_FILE_CHECK, ""));
    }
    ASSERT_EQ(stub.Runs().size(), 2u);
    // The same files without "+batchmode", since PGP now talks to the user directly.
    EXPECT_EQ(Args(1), (Strings{sig, data}));
    EXPECT_EQ(stub.Runs()[1].console, "visible");
    // The single result is still the one from the run before.
    EXPECT_EQ(Results().size(), 1u);
    EXPECT_FALSE(Exists(stub.Work(kCaptureFileName)));
    EXPECT_TRUE(capture.messages().empty());
}

}  // namespace
