// Short paths, PGP's configuration file and language.txt on real files under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>

#include "common/win32/short_path.h"
#include "pgp/win32/language_file.h"
#include "pgp/win32/pgp_config_file.h"
#include "pgp/win32/whole_file.h"
#include "settings_test_support.h"

namespace {

using namespace settings_test;
using namespace std::string_literals;

// True for folders as well as files; any failure to read the attributes counts as missing.
bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(ShortPath, ExistingPathBecomesShortLowerCase) {
    std::string folder = FreshFolder("short path");
    std::string longFolder = folder + "\\Long Folder Name";
    ::CreateDirectoryA(longFolder.c_str(), nullptr);
    // Folder and file name are both too long for a short name and contain blanks and capitals, so
    // each part of the path has to change.
    std::string longFile = longFolder + "\\Some Long File.TXT";
    ASSERT_TRUE(WriteBytes(longFile, "x"));

    std::string path = longFile;
    // The path is changed in place, so the original is kept in longFile for comparison.
    ToShortPath(path);
    EXPECT_NE(path, longFile);
    EXPECT_EQ(path.find(' '), std::string::npos) << path;
    for (char c : path) EXPECT_FALSE(c >= 'A' && c <= 'Z') << path;
    EXPECT_TRUE(Exists(path)) << path;

    std::string withBackslash = longFolder + "\\";
    ToShortPath(withBackslash);
    // The file name is added without a separator, so this fails if the final backslash was lost.
    // The lower-case name still finds the file because Windows ignores case in file names.
    EXPECT_TRUE(Exists(withBackslash + "some long file.txt")) << withBackslash;
}

TEST(ShortPath, MissingEmptyOrOverlongPathStaysUnchanged) {
    // A missing file, an empty string, and 603 characters, well over the 260 of MAX_PATH. The s
    // suffix gives the elements one common type, without which the loop over the braced list would
    // not compile.
    for (std::string path : {"C:\\No Such Folder\\Some File.txt"s, ""s, "C:\\" + std::string(600, 'a')}) {
        std::string before = path;
        ToShortPath(path);
        EXPECT_EQ(path, before);
    }
}

class ConfigFile : public ::testing::Test {
protected:
    // Only the path is prepared. No config.txt is written here, so a test that needs one creates
    // it first.
    void SetUp() override {
        folder = FreshFolder("config file");
        path = folder + "\\config.txt";
    }
    std::string folder, path;
    MessageCapture capture;
};

TEST_F(ConfigFile, MissingFileIsReportedWithItsPath) {
    CPgpConfigFile config(path);
    std::string content = "old";
    EXPECT_FALSE(config.ReadAll(content));
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text, "File couldn't be opened.\n" + path);
    EXPECT_EQ(capture.messages()[0].caption, "Corvane Error 004");

    // Set and Remove have to read the file before they can change it, so each fails with a message
    // of its own and the count grows from 1 to 2 to 3.
    EXPECT_FALSE(config.Set("PubRing", "c:\\p.pgp"));
    EXPECT_EQ(capture.messages().size(), 2u);
    EXPECT_FALSE(Exists(path)) << "a failed read creates no file";
    EXPECT_FALSE(config.Remove("PubRing"));
    EXPECT_EQ(capture.messages().size(), 3u);
}

TEST_F(ConfigFile, GetOfAMissingFileIsAQuietMissingKey) {
    CPgpConfigFile config(path);
    // Filled beforehand to show that Get empties the value when the key is not found. Unlike
    // ReadAll, Set and Remove, it treats a missing file as a missing setting and reports nothing.
    std::string value = "x";
    EXPECT_FALSE(config.Get("Language", value));
    EXPECT_TRUE(value.empty());
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(ConfigFile, ReadAllStopsAtNulButSetKeepsEveryByte) {
    // The s suffix keeps the bytes after the NUL; a plain literal would end there when it becomes
    // a std::string.
    const std::string original = "Language = de\r\nX\0Y\r\nPubRing = old\r\nZ = 3\r\n"s;
    ASSERT_TRUE(WriteBytes(path, original));
    CPgpConfigFile config(path);
    std::string content;
    ASSERT_TRUE(config.ReadAll(content));
    // The text ends at the NUL, so passing the result of ReadAll on to WriteAll would lose the
    // rest of such a file. Changes to single keys belong in Set.
    EXPECT_EQ(content, "Language = de\r\nX");

    ASSERT_TRUE(config.Set("PubRing", "c:\\pgp\\pubring.pgp"));
    // The PubRing line lies behind the NUL and is still found and replaced, which shows that Set
    // does not work on the shortened text of ReadAll.
    EXPECT_EQ(ReadBytes(path), "Language = de\r\nX\0Y\r\nPubRing = \"c:\\pgp\\pubring.pgp\"\r\nZ = 3\r\n"s);
    std::string value;
    EXPECT_TRUE(config.Get("Language", value));
    EXPECT_EQ(value, "de");
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(ConfigFile, SetGetRemoveOnAFile) {
    // Two lines look like PubRing: a commented setting, which Set may take over, and a bare word
    // without an equals sign, which is no setting and must survive.
    ASSERT_TRUE(WriteBytes(path, "# PubRing = \"a:\\pubring.pgp\"\nLanguage = fr\nPubRing\n"));
    CPgpConfigFile config(path);
    ASSERT_TRUE(config.Set("PubRing", "c:\\p.pgp"));
    ASSERT_TRUE(config.Set("SecRing", "c:\\s.pgp"));
    // The replaced line now ends in CR LF while the Language line keeps its LF. SecRing has no
    // line yet and is added at the end, after the last LF has become CR LF.
    EXPECT_EQ(ReadBytes(path), "PubRing = \"c:\\p.pgp\"\r\nLanguage = fr\nPubRing\r\nSecRing = \"c:\\s.pgp\"\r\n");
    std::string value;
    // Keys are matched in any case, and the value comes back without its quotes.
    ASSERT_TRUE(config.Get("secring", value));
    EXPECT_EQ(value, "c:\\s.pgp");

    ASSERT_TRUE(config.Set("SecRing", ""));   // an empty value removes the line
    // Only the text of the line goes and its CR LF stays, so an empty line is left at the end.
    EXPECT_EQ(ReadBytes(path), "PubRing = \"c:\\p.pgp\"\r\nLanguage = fr\nPubRing\r\n\r\n");
    // A key that is already gone and an empty key both give false, without a message: nothing is
    // wrong with the file.
    EXPECT_FALSE(config.Remove("SecRing"));
    EXPECT_FALSE(config.Set("", "x"));
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(ConfigFile, ShorterContentTruncatesTheFile) {
    // 5000 bytes are replaced by 7. Writing over the old content without cutting the file would
    // leave 4993 of the x characters behind.
    ASSERT_TRUE(WriteBytes(path, std::string(5000, 'x')));
    CPgpConfigFile config(path);
    ASSERT_TRUE(config.WriteAll("A = 1\r\n"));
    EXPECT_EQ(ReadBytes(path), "A = 1\r\n");
}

// Another program holds the file open for reading and lets nobody write to it.
TEST_F(ConfigFile, UnwritableFileIsReportedAndUnchanged) {
    const std::string original = "PubRing = old\r\n";
    ASSERT_TRUE(WriteBytes(path, original));
    // Reading is still allowed under this share mode, so what fails is the access needed to change
    // the file.
    HANDLE holder = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    CPgpConfigFile config(path);
    EXPECT_FALSE(config.Set("PubRing", "c:\\p.pgp"));
    ::CloseHandle(holder);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text, "File couldn't be opened.\n" + path);
    EXPECT_EQ(ReadBytes(path), original);
}

// The new content is written beside the file and put in its place only when complete: a
// replacement that cannot happen leaves the old file whole and no stray file behind.
TEST_F(ConfigFile, ReplacedWholeOrNotAtAll) {
    const std::string original = "A = 1\r\nB = 2\r\nPubRing = old\r\nC = 3\r\n";
    ASSERT_TRUE(WriteBytes(path, original));
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    CPgpConfigFile config(path);
    // The new line is much longer than the old one, so the C line after it shows that nothing was
    // overwritten.
    ASSERT_TRUE(config.Set("PubRing", "c:\\a much longer path than before\\pubring.pgp"));
    EXPECT_EQ(ReadBytes(path), "A = 1\r\nB = 2\r\nPubRing = \"c:\\a much longer path than before\\pubring.pgp\"\r\nC = 3\r\n");
    // A new file put in place of the old one brings its own attributes, so the hidden flag has to
    // be carried over.
    EXPECT_NE(::GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << "the file keeps its attributes";

    // Another program holds it open without letting it be replaced.
    const std::string now = ReadBytes(path);
    // Writing is shared here but deleting is not, which on Windows stops the file from being
    // renamed or replaced while the handle is open.
    HANDLE holder = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    bool set = config.Set("PubRing", "c:\\p.pgp");
    ::CloseHandle(holder);
    std::string after = ReadBytes(path);
    // Either outcome is accepted, but it must agree with the return value: the complete new
    // content for true, the untouched old content for false. A mixture fails.
    EXPECT_TRUE(set ? after == "A = 1\r\nB = 2\r\nPubRing = \"c:\\p.pgp\"\r\nC = 3\r\n" : after == now) << after;
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::string files;
    do {
        // The search also returns "." and "..", which are folders and are left out here.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files += std::string(found.cFileName) + " ";
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    // Each name is followed by a blank, so this is exactly one file; a temporary file left behind
    // would add a second name.
    EXPECT_EQ(files, "config.txt ") << "a file was left beside config.txt";
}

// Gives an empty string when the variable is not set. Whether the file exists is for the caller to
// check.
std::string FixtureCatalogue() {
    std::string fixtures = WindowsPathFromEnv("CORVANE_FIXTURES");
    return fixtures.empty() ? std::string() : fixtures + "\\pgp263\\dist\\dos\\LANGUAGE.TXT";
}

// A pipe whose writer leaves after some text: the read after it fails.
TEST(WholeFile, AReadErrorKeepsWhatWasReadAndTellsItsNumber) {
    const char name[] = "\\\\.\\pipe\\corvane-whole-file";
    // One instance, in which the server end only writes. The test opens the other end by its name
    // like an ordinary file.
    HANDLE server = ::CreateNamedPipeA(name, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    // The writer needs its own thread because connecting waits for the reader, and flushing waits
    // until the reader has taken all the text. Closing without the flush could discard text not
    // yet read.
    std::thread writer([server] {
        ::ConnectNamedPipe(server, nullptr);
        const char text[] = "-----BEGIN PGP PUBLIC KEY BLOCK-----\r\n";
        DWORD written = 0;
        ::WriteFile(server, text, sizeof text - 1, &written, nullptr);
        ::FlushFileBuffers(server);
        ::CloseHandle(server);
    });
    std::string text;
    unsigned long error = 0;
    // The first read gets the text and a later one fails because the writer has gone. This is an
    // EXPECT on purpose of the join below: returning early with the thread still joinable would
    // end the program.
    EXPECT_EQ(ReadWholeFile(name, text, &error), WholeFileResult::IoFailed);
    writer.join();
    EXPECT_EQ(text, "-----BEGIN PGP PUBLIC KEY BLOCK-----\r\n");
    EXPECT_NE(error, 0u);
}

TEST(LanguageFile, EnglishNeedsNoFile) {
    MessageCapture capture;
    // The folder does not exist, so any attempt to open the catalogue would leave a message.
    // Having none at the end shows that English is handled without the file.
    CLanguageFile language("C:\\no such folder\\language.txt");
    std::string message = "Plaintext filename: %s";
    EXPECT_TRUE(language.FindTranslatedFragment(message, "en"));
    // The fragment ends where %s begins, because the text PGP puts there differs from run to run.
    EXPECT_EQ(message, "Plaintext filename: ");
    // The call overwrites its argument, so the English message is set again before each lookup.
    message = "Plaintext filename: %s";
    EXPECT_TRUE(language.FindTranslatedFragment(message, "EN"));
    EXPECT_EQ(message, "Plaintext filename: ");
    EXPECT_TRUE(capture.messages().empty());
}

// The catalogue in the fixtures is read-only: reading it must still work.
TEST(LanguageFile, TranslatesFromTheRealCatalogue) {
    std::string path = FixtureCatalogue();
    if (path.empty() || !Exists(path)) GTEST_SKIP() << "fixture LANGUAGE.TXT not available";
    MessageCapture capture;
    CLanguageFile language(path);
    std::string message = "Plaintext filename: %s";
    ASSERT_TRUE(language.FindTranslatedFragment(message, "de"));
    EXPECT_EQ(message, "Dateiname des Klartextes: ");

    message = "Plaintext filename: %s";
    ASSERT_TRUE(language.FindTranslatedFragment(message, "DE")) << "codes in any case";
    EXPECT_EQ(message, "Dateiname des Klartextes: ");

    // This message has no %s, so its whole translation is returned.
    message = "File has signature.  Public key is required to check signature.";
    ASSERT_TRUE(language.FindTranslatedFragment(message, "fr"));
    // The literal is split after \xe9 because c and e are hexadecimal digits and would be taken
    // into the escape.
    EXPECT_EQ(message, "Ce fichier est sign\xe9. Une clef publique est n\xe9" "cessaire pour sa v\xe9rification.");

    message = "Plaintext filename: %s";
    // A language without a translation for the message is no error: the result is false, the
    // English text stays, and nothing is reported.
    EXPECT_FALSE(language.FindTranslatedFragment(message, "it"));
    EXPECT_EQ(message, "Plaintext filename: %s");
    EXPECT_TRUE(capture.messages().empty());
}

// Reading is all a translation needs: a catalogue that others hold open without sharing write
// access (or that is read-only) still translates.
TEST(LanguageFile, CatalogueOpenForReadingElsewhereStillTranslates) {
    MessageCapture capture;
    std::string path = FreshFolder("language shared") + "\\language.txt";
    // In the file the translation starts with a backslash and an n and ends with %s. Neither may
    // be in the result, which has to match what PGP prints within a line.
    ASSERT_TRUE(WriteBytes(path, "\"Plaintext filename: %s\"\r\nde: \"\\nDateiname des Klartextes: %s\"\r\n"));
    HANDLE holder = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    CLanguageFile language(path);
    std::string message = "Plaintext filename: %s";
    EXPECT_TRUE(language.FindTranslatedFragment(message, "de"));
    ::CloseHandle(holder);
    EXPECT_EQ(message, "Dateiname des Klartextes: ");
    EXPECT_TRUE(capture.messages().empty());
}

TEST(LanguageFile, MissingCatalogueIsReportedAndMessageKept) {
    MessageCapture capture;
    // The folder is new and the catalogue is never written, so for a language other than English
    // the file cannot be opened.
    std::string path = FreshFolder("language file") + "\\language.txt";
    CLanguageFile language(path);
    std::string message = "Plaintext filename: %s";
    EXPECT_FALSE(language.FindTranslatedFragment(message, "de"));
    // The message is still usable after the failure, so a caller can go on searching for the
    // English text.
    EXPECT_EQ(message, "Plaintext filename: %s");
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text, "File couldn't be opened.\n" + path);
}

}  // namespace
