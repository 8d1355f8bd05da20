// The procedure engine's shared operations on the real clipboard and real files.
#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <string>

#include "pgp/error_codes.h"
#include "procedure_test_support.h"
#include "procedures/procedure_code.h"
#include "procedures/report_cleanup.h"
#include "text/clipboard_kind.h"

namespace {

using namespace procedure_test;
using settings_test::MessageCapture;
using settings_test::ReadBytes;
using settings_test::WriteBytes;

// Whole lines of 57 bytes are added until the size reaches 5 MiB (5242880 bytes), so the text ends
// after 91981 lines with 5242917 bytes.
std::string BigText() {
    std::string line = "The quick brown fox jumps over the lazy dog 0123456789.\r\n";
    std::string text;
    while (text.size() < 5 * 1024 * 1024) text += line;
    return text;
}

TEST(ResultFile, IsReadWholeUpToANulAndHidden) {
    InFreshFolder here("engine result file");
    TestDialog d;
    MessageCapture capture;
    // The lengths are given where the bytes contain a NUL: "before", the NUL and "after" make 6 +
    // 1 + 5 = 12. A NUL at the very start and an empty file both give an empty text, and that
    // still counts as a successful read.
    struct Case {
        std::string bytes, expected;
    } cases[] = {
        {"-----BEGIN PGP MESSAGE-----\r\nabc\r\n", "-----BEGIN PGP MESSAGE-----\r\nabc\r\n"},
        {std::string("before\0after", 12), "before"},
        {std::string("\0", 1), ""},
        {"", ""},
        {BigText(), BigText()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteBytes("m.asc", c.bytes));
        // Old content shows that the text is replaced and not added to.
        std::string text = "stale";
        EXPECT_TRUE(d.ReadResultFile("m.asc", "E3", 5, false, text));
        EXPECT_EQ(text.size(), c.expected.size());
        // Compared as a plain condition, so a mismatch does not print two texts of five megabytes;
        // the sizes above give the first hint instead.
        EXPECT_TRUE(text == c.expected);
        EXPECT_TRUE(IsHidden("m.asc"));
        // The first read has hidden the file, so this one also shows that a hidden file can be
        // opened for reading and writing.
        EXPECT_TRUE(d.ReadResultFile("m.asc", "E3", 5, true, text)) << "read and write access";
        EXPECT_TRUE(text == c.expected);
    }
    EXPECT_TRUE(capture.messages().empty());
}

TEST(ResultFile, MissingFileReportsTheOpenTag) {
    InFreshFolder here("engine missing result");
    TestDialog d;
    MessageCapture capture;
    std::string text = "stale";
    // Two codes are passed because there are two ways to fail: the tag E5 belongs to a failed
    // open, while the number is used when the read itself fails, as E13 is in the read error test
    // below.
    EXPECT_FALSE(d.ReadResultFile("m.txt", "E5", 10, true, text));
    EXPECT_TRUE(text.empty());
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text, "File couldn't be opened.\nE5");
    EXPECT_EQ(capture.messages()[0].caption, "Corvane Error 004");
    // Asking for write access must not create the missing file.
    EXPECT_FALSE(FileExists("m.txt"));
}

// A kernel attribute that opens with a size of 4096 and fails every read (a loopback device has
// no link speed): the result file whose read fails.
const char kUnreadable[] = "Z:\\sys\\class\\net\\lo\\speed";

// A file that cannot be opened gives false too, so the test below is skipped where the path does
// not exist.
bool ReadFails(const char* path) {
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char byte;
    DWORD got = 0;
    // Reaching the end of a file is a success with 0 bytes; only a real error makes ReadFile
    // return false.
    bool failed = !::ReadFile(file, &byte, 1, &got, nullptr);
    ::CloseHandle(file);
    return failed;
}

TEST(ResultFile, AReadErrorIsReportedAndGivesNoResult) {
    if (!ReadFails(kUnreadable)) GTEST_SKIP() << kUnreadable << " reads without an error here";
    TestDialog d;
    MessageCapture capture;
    std::string text = "stale";
    EXPECT_FALSE(d.ReadResultFile(kUnreadable, "E9", 13, false, text, false));
    EXPECT_TRUE(text.empty());
    ASSERT_EQ(capture.messages().size(), 1u);
    const std::string& message = capture.messages()[0].text;
    // The message has three parts: this heading, a description of the error that depends on the
    // system, and the number on a last line. The fixed parts are checked exactly, the description
    // only for being there.
    EXPECT_EQ(message.rfind("Error reading file.\n", 0), 0u) << message;
    // The line feed and E13 are four characters, hence the last four.
    EXPECT_EQ(message.substr(message.size() - 4), "\nE13") << message;
    // The string on the right is the message with an empty description, so anything longer
    // contains one.
    EXPECT_GT(message.size(), std::string("Error reading file.\n\nE13").size()) << "no description of the error";
}

TEST(PutClipboard, ReplacesTheTextEvenAFiveMebibyteOne) {
    TestDialog d;
    MessageCapture capture;
    for (const std::string& text : {std::string("short"), std::string(), BigText()}) {
        // Known old text comes first, so that a call which did nothing would be noticed, above all
        // for the empty string.
        ASSERT_TRUE(SetClipboardText("old"));
        EXPECT_TRUE(d.PutClipboardText(text));
        std::string now = ClipboardText();
        EXPECT_EQ(now.size(), text.size());
        EXPECT_TRUE(now == text);
    }
    EXPECT_TRUE(capture.messages().empty());
}

TEST(PutClipboard, ClipboardHeldByAnotherProgramIsErrorE4AndKeepsTheOldText) {
    TestDialog d;
    ASSERT_TRUE(SetClipboardText("the old text"));
    MessageCapture capture;
    {
        // The holder lives in a block of its own: the clipboard has to be free again before
        // ClipboardText can read it below.
        ClipboardHolder holder;
        ASSERT_TRUE(holder.Holding());
        EXPECT_FALSE(d.PutClipboardText("new text"));
    }
    ASSERT_EQ(capture.messages().size(), 1u);
    // The number after the tag can vary, so the message is matched by a pattern. The tag E4 stands
    // for writing; a failed read of the clipboard gives E3 in the next test.
    EXPECT_TRUE(std::regex_match(capture.messages()[0].text, std::regex("Couldn't open clipboard\\.\nE4, [0-9]+")))
        << capture.messages()[0].text;
    EXPECT_EQ(capture.messages()[0].caption, "Corvane Error 008");
    EXPECT_EQ(ClipboardText(), "the old text");
}

TEST(RunProcedure, HeldClipboardWithAnInvalidCacheStopsEveryProcedureWithE3) {
    InFreshFolder here("engine held");
    TestDialog d;
    ASSERT_TRUE(SetClipboardText("some text"));
    // Codes of quite different procedures, since the clipboard check comes before any of them
    // starts.
    for (int code : {PROC_EMPTY_CLIPBOARD, PROC_ENCRYPT, PROC_DECRYPT, PROC_FILE_ENCRYPT, PROC_KEY_GENERATE}) {
        // A new capture in each round, so the count of one message holds for a single code.
        MessageCapture capture;
        // An unknown class means the cached text cannot be used, which forces RunProcedure to open
        // the clipboard.
        d.ClipboardClass = ClipUnknown;
        d.Recipients = "\"kept\"";
        int conventional = 0;
        {
            ClipboardHolder holder;
            ASSERT_TRUE(holder.Holding());
            EXPECT_FALSE(d.RunProcedure(code, "", "\"0x1\"", conventional)) << code;
        }
        ASSERT_EQ(capture.messages().size(), 1u) << code;
        EXPECT_TRUE(std::regex_match(capture.messages()[0].text, std::regex("Couldn't open clipboard\\.\nE3, [0-9]+")));
        // The class stays unknown, so the next request tries the clipboard again instead of using
        // text that was never read.
        EXPECT_EQ(d.ClipboardClass, ClipUnknown);
        EXPECT_EQ(d.Recipients, "\"kept\"") << "a failed request leaves Recipients alone";
        EXPECT_EQ(ClipboardText(), "some text");
    }
    // The request ended before the encrypting procedures could write their input file.
    EXPECT_FALSE(FileExists("m.tmp"));
}

TEST(RunProcedure, ClipboardWithoutTextIsNoTextWithoutAMessage) {
    TestDialog d;
    MessageCapture capture;
    // A bitmap alone, then nothing at all.
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    HBITMAP bitmap = ::CreateBitmap(8, 8, 1, 1, nullptr);
    // After success the bitmap belongs to the clipboard, so the test must not delete it.
    ASSERT_TRUE(::SetClipboardData(CF_BITMAP, bitmap) != nullptr);
    ::CloseClipboard();
    // Makes sure of the starting point: something is on the clipboard, but no text.
    ASSERT_FALSE(::IsClipboardFormatAvailable(CF_TEXT));
    int conventional = 0;
    d.ClipboardClass = ClipUnknown;
    // Having no text is a valid state and not an error, so the procedure runs and returns true.
    EXPECT_TRUE(d.RunProcedure(PROC_EMPTY_CLIPBOARD, "", "", conventional));
    EXPECT_EQ(d.ClipboardClass, ClipNoText);
    EXPECT_FALSE(::IsClipboardFormatAvailable(CF_BITMAP)) << "emptied";

    // Set back to unknown so that the clipboard, now completely empty, is really looked at again.
    d.ClipboardClass = ClipUnknown;
    EXPECT_TRUE(d.EnsureClipboardText());
    EXPECT_EQ(d.ClipboardClass, ClipNoText);
    EXPECT_TRUE(d.ClipboardText.empty());
    EXPECT_TRUE(capture.messages().empty());
}

TEST(RunProcedure, ValidCacheIsKeptAndAnEmptyTextIsReadAgain) {
    TestDialog d;
    MessageCapture capture;
    // Clipboard and cache hold different texts, so the result tells which of the two was used.
    ASSERT_TRUE(SetClipboardText("on the clipboard"));
    d.ClipboardText = "cached";
    d.ClipboardClass = ClipPlain;
    EXPECT_TRUE(d.EnsureClipboardText());
    EXPECT_EQ(d.ClipboardText, "cached");

    // An empty text does not fit the class ClipPlain, so the cache is not enough and the clipboard
    // is read again.
    d.ClipboardText.clear();
    EXPECT_TRUE(d.EnsureClipboardText());
    EXPECT_EQ(d.ClipboardText, "on the clipboard");
    EXPECT_EQ(d.ClipboardClass, ClipPlain);

    d.ClipboardText = "-----BEGIN PGP MESSAGE-----";  // stale, but a valid cache is trusted
    d.ClipboardClass = ClipNoText;
    EXPECT_TRUE(d.EnsureClipboardText());
    EXPECT_EQ(d.ClipboardClass, ClipNoText);
    EXPECT_TRUE(capture.messages().empty());
}

TEST(RunProcedure, UnknownCodesDoNothingAndSayNotDone) {
    TestDialog d;
    MessageCapture capture;
    ASSERT_TRUE(SetClipboardText("text"));
    d.ClipboardClass = ClipUnknown;
    // The numbers lie below, between and above the known codes. Each gives false without a
    // message, and the clipboard keeps its text.
    for (int code : {0, 4, 13, 25, 200, 9999}) {
        int conventional = 0;
        EXPECT_FALSE(d.RunProcedure(code, "", "", conventional)) << code;
    }
    EXPECT_EQ(ClipboardText(), "text");
    EXPECT_TRUE(capture.messages().empty());
}

TEST(EmptyClipboard, EmptiesAndEndsNormallyEvenWhenHeld) {
    TestDialog d;
    ASSERT_TRUE(SetClipboardText("text"));
    d.ClipboardClass = ClipUnknown;
    int conventional = 0;
    {
        // This capture ends with its block, so the messages of the held case below are counted by
        // a separate one.
        MessageCapture capture;
        d.Recipients = "\"someone\"";
        EXPECT_TRUE(d.RunProcedure(PROC_EMPTY_CLIPBOARD, "", "", conventional));
        EXPECT_TRUE(capture.messages().empty());
        EXPECT_FALSE(::IsClipboardFormatAvailable(CF_TEXT));
        EXPECT_TRUE(d.Recipients.empty()) << "emptied at the normal end";
    }
    ASSERT_TRUE(SetClipboardText("held text"));
    d.ClipboardText = "held text";
    // The cache is valid this time, so the check that gives E3 for an unknown class is passed and
    // the procedure itself meets the held clipboard.
    d.ClipboardClass = ClipPlain;
    MessageCapture capture;
    {
        ClipboardHolder holder;
        ASSERT_TRUE(holder.Holding());
        // True although nothing was emptied: the failure is reported, but the procedure still
        // counts as ended normally.
        EXPECT_TRUE(d.RunProcedure(PROC_EMPTY_CLIPBOARD, "", "", conventional));
    }
    ASSERT_EQ(capture.messages().size(), 1u);
    // No E tag here, only the number, which sets this message apart from those of reading and
    // writing.
    EXPECT_TRUE(std::regex_match(capture.messages()[0].text, std::regex("Couldn't open clipboard\\.\n[0-9]+")))
        << capture.messages()[0].text;
    EXPECT_EQ(ClipboardText(), "held text");
}

// The signature report, with PGP's messages looked up in the user's language.
class Report : public ::testing::Test {
protected:
    void SetUp() override {
        // The final backslash is needed because file names are added to this path directly.
        pgp = settings_test::FreshFolder("engine report pgp") + "\\";
        d.PGPPath = pgp;
        // Only the path is set. Without the file the language falls back to English, and a test
        // that wants another one writes it.
        d.ConfigFilePath = pgp + "config.txt";
    }
    // Gives an empty string both when the variable is not set and when the file is missing, so
    // callers need a single check before they skip the test.
    std::string Fixture(const std::string& relative) {
        std::string base = settings_test::WindowsPathFromEnv("CORVANE_FIXTURES");
        if (base.empty()) return std::string();
        std::string path = base + "\\pgp263\\" + relative;
        for (char& c : path)
            if (c == '/') c = '\\';
        std::string bytes = ReadBytes(path);
        // ReadBytes answers a missing file with this marker instead of an empty string.
        return bytes == "<missing>" ? std::string() : bytes;
    }
    std::string pgp;
    TestDialog d;
    MessageCapture capture;
};

TEST_F(Report, GermanOutputIsCutAtTheTranslatedMessages) {
    std::string output = Fixture("console-win32/lang_de_dec_encsig_carol/stdout.txt");
    std::string catalogue = Fixture("dist/dos/LANGUAGE.TXT");
    if (output.empty() || catalogue.empty()) GTEST_SKIP() << "PGP 2.6.3 fixtures not found (CORVANE_FIXTURES)";
    ASSERT_TRUE(WriteBytes(pgp + "language.txt", catalogue));
    ASSERT_TRUE(WriteBytes(pgp + "config.txt", "# settings\r\nLanguage = \"de\"\r\n"));

    std::string report;
    ASSERT_TRUE(d.CleanReport(output, ReportDecrypt, report));
    size_t from = output.find("Diese Datei tr\xE4gt");
    size_t to = output.find("Dateiname des Klartextes");
    // Both positions must be found before they are used: substr throws when its start is npos.
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // The report runs from the signature message up to the file name message, which is itself left
    // out. Both are found by their German wording, so a search for the English texts would fail
    // here.
    EXPECT_EQ(report, output.substr(from, to - from));

    // The same output as a check report starts earlier, at the line about the file itself, but
    // ends at the same message.
    ASSERT_TRUE(d.CleanReport(output, ReportCheck, report));
    EXPECT_EQ(report.find("Dateiname"), std::string::npos);
    EXPECT_EQ(report.find("Die Datei ist"), 0u);
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(Report, EnglishWithoutAConfigurationAndAMissingCatalogue) {
    std::string output =
        "\r\nFile is encrypted.\r\nFile has signature.  Public key is required to check signature.\r\n"
        "   Good signature from user \"Alice\".\r\n\r\nPlaintext filename: m.txt\r\n";
    std::string report;
    ASSERT_TRUE(d.CleanReport(output, ReportDecrypt, report));
    // The line before the signature message is gone, and so are the three blanks before "Good".
    // The empty line stays, because the cut comes right at "Plaintext filename".
    EXPECT_EQ(report, "File has signature.  Public key is required to check signature.\r\n"
                      "Good signature from user \"Alice\".\r\n\r\n");
    // Without a signature message a decrypt report has no beginning, so the result is false.
    EXPECT_FALSE(d.CleanReport("File is encrypted.\r\nPlaintext filename: m.txt", ReportDecrypt, report));
    // A check report needs no such message: nothing stands before the file name, so the report is
    // empty but valid.
    ASSERT_TRUE(d.CleanReport("Plaintext filename: m.asc\r\n", ReportCheck, report));
    EXPECT_EQ(report, "");
    EXPECT_TRUE(capture.messages().empty()) << "English needs no catalogue";

    // French asked for, but no language.txt: reported, and the English messages are searched.
    ASSERT_TRUE(WriteBytes(pgp + "config.txt", "Language = fr\r\n"));
    ASSERT_TRUE(d.CleanReport(output, ReportDecrypt, report));
    EXPECT_EQ(report.find("File has signature."), 0u);
    // At least one, not exactly one: a report looks up more than one message, and the test leaves
    // open how often the missing catalogue is reported.
    ASSERT_GE(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text, "File couldn't be opened.\n" + pgp + "language.txt");
}

}  // namespace
