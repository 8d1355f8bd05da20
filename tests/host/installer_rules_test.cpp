// The installer's and the uninstaller's rules: the uninstall record, names and pacing, the
// uninstaller's argument, the WININIT.INI text, and which recorded entries it will remove.
#include <gtest/gtest.h>

#include "common/install_folder.h"
#include "common/uninstall_record.h"
#include "setup/install_rules.h"
#include "uninstall/uninstall_rules.h"

namespace {

// The "#" marks a number, so a count of 5 cannot pass for the text "5".
std::string Shown(const RecordValue& v) { return v.name + "=" + (v.isNumber ? "#" + std::to_string(v.number) : v.text); }

TEST(UninstallRecord, ValuesInWriteOrder) {
    // The order matters, since other tests pick values by index: five files, then the folder at
    // index 5, then the file count. Each key takes three values, and the key count comes after
    // them. For a drive root the files get a single backslash, while the folder is recorded
    // without one.
    const std::vector<std::string> forDriveRoot = {
        "file0=C:\\Corvane.exe", "file1=C:\\corvane.cnt", "file2=C:\\corvane.hlp", "file3=C:\\ostrev.asc",
        "file4=C:\\corvane.gid", "path=C:", "files=#5",
        "key0=Software\\Quellmark\\Corvane", "hkey0=HKEY_CURRENT_USER", "valid0=",
        "key1=Software\\Microsoft\\Windows\\CurrentVersion\\Run", "hkey1=HKEY_CURRENT_USER", "valid1=Corvane",
        "key2=Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvane 1.42", "hkey2=HKEY_LOCAL_MACHINE",
        "valid2=",
        "key3=Software\\Quellmark\\Corvane", "hkey3=HKEY_LOCAL_MACHINE", "valid3=",
        "keys=#4", "authorpath=Software\\Quellmark"};
    std::vector<std::string> got;
    for (const RecordValue& v : UninstallRecordValues("C:\\")) got.push_back(Shown(v));
    EXPECT_EQ(got, forDriveRoot);

    // The folder as typed, with or without its backslash; long paths of carried files are cut.
    struct { std::string typed, file0, path; } cases[] = {
        {"D:\\Apps\\Corvane\\", "D:\\Apps\\Corvane\\Corvane.exe", "D:\\Apps\\Corvane"},
        {"D:\\Apps\\Corvane", "D:\\Apps\\Corvane\\Corvane.exe", "D:\\Apps\\Corvane"},
        {"D:\\" + std::string(300, 'x'), ("D:\\" + std::string(300, 'x') + "\\Corvane.exe").substr(0, 259),
         "D:\\" + std::string(300, 'x')},
    };
    for (const auto& c : cases) {
        std::vector<RecordValue> values = UninstallRecordValues(c.typed);
        // With the long folder, 3 + 300 characters already exceed 259, so the file name is lost
        // entirely in the cut.
        EXPECT_EQ(values[0].text, c.file0) << c.typed;
        // The folder is not cut and keeps all 303 characters.
        EXPECT_EQ(values[5].text, c.path) << c.typed;
    }
    // The record's key path is quoted after a "-", the form that RecordKeyPath and RunsRecord take
    // apart again in the tests below.
    EXPECT_EQ(UninstallCommandLine("C:\\WINDOWS\\"),
              "C:\\WINDOWS\\brisolt.exe -\"Software\\Quellmark\\Corvane\\1.42\\Uninstall\"");
}

TEST(InstallRules, NamesSpaceAndPacing) {
    // The last character is replaced rather than one added, so the name keeps its length; a name
    // of one character becomes the tilde alone.
    EXPECT_EQ(TildeName("Corvane.exe"), "Corvane.ex~");
    EXPECT_EQ(TildeName("x"), "~");
    EXPECT_EQ(BrowsedDestination("D:\\Apps"), "D:\\Apps\\Corvane\\");
    EXPECT_EQ(BrowsedDestination("D:\\"), "D:\\Corvane\\");
    // With nothing chosen, no product folder is added, so the result stays empty instead of
    // becoming a relative path.
    EXPECT_EQ(BrowsedDestination(""), "");
    EXPECT_FALSE(EnoughSpace(280000, kInstallBytesNeeded));   // exactly enough is not enough
    EXPECT_TRUE(EnoughSpace(280001, kInstallBytesNeeded));
    // 2^40 has its low 32 bits all zero, so a comparison narrowed to 32 bits would see no free
    // space at all.
    EXPECT_TRUE(EnoughSpace(uint64_t(1) << 40, kInstallBytesNeeded));
    EXPECT_EQ(AdvanceSteps(0, 5), 5);
    // Returns the steps still to be added, held so that the total never passes 100: from 96 a
    // request for 6 gives 4, and at 100 it gives 0.
    EXPECT_EQ(AdvanceSteps(96, 6), 4);
    EXPECT_EQ(AdvanceSteps(100, 3), 0);
    EXPECT_EQ(AdvanceSteps(40, 100), 60);
}

// The destination as typed, in the form Setup records, and whether the uninstaller then finds
// every recorded file in the recorded folder and may remove that folder.
TEST(InstallFolder, WhatSetupRecordsIsWhatTheUninstallerRemoves) {
    // The root column ends in a backslash even where the recorded folder has none. Rows that leave
    // out isRoot take its default, false.
    struct { std::string typed, recorded, root; bool isRoot = false; } cases[] = {
        {"D:\\Apps\\Corvane", "D:\\Apps\\Corvane", "D:\\"},
        {"D:\\Apps\\Corvane ", "D:\\Apps\\Corvane", "D:\\"},
        {"  D:\\Apps\\Corvane \\ ", "D:\\Apps\\Corvane", "D:\\"},
        {"D:\\Apps.\\Corvane..\\", "D:\\Apps\\Corvane", "D:\\"},
        {"D:\\Apps\\\\Corvane\\\\", "D:\\Apps\\Corvane", "D:\\"},
        {"d:/apps/corvane/", "d:\\apps\\corvane", "d:\\"},
        {"\\\\server\\share\\Corvane\\", "\\\\server\\share\\Corvane", "\\\\server\\share\\"},
        {"//server/share/Corvane ", "\\\\server\\share\\Corvane", "\\\\server\\share\\"},
        {"\\\\server\\\\share\\Corvane", "\\\\server\\share\\Corvane", "\\\\server\\share\\"},
        {"X:\\", "X:", "X:\\", true},
        {"\\\\server\\share\\", "\\\\server\\share", "\\\\server\\share\\", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Slashes become backslashes, repeated ones shrink to one except for the pair that starts
        // a share, and blanks and dots at the end of a part are dropped. Windows drops those as
        // well when it creates a folder, so a record that kept them would not match the real name.
        // "D:\Apps.\Corvane..\" thus becomes "D:\Apps\Corvane".
        std::string folder = NormalisedFolder(c.typed);
        EXPECT_EQ(folder, c.recorded);
        EXPECT_TRUE(UsableDestination(folder));
        EXPECT_EQ(DriveRootOf(folder), c.root);
        // Gets the text as typed, not the normalised folder, so the record must come to the same
        // form by itself.
        std::vector<RecordValue> values = UninstallRecordValues(c.typed);
        EXPECT_EQ(values[5].text, c.recorded);
        // The bound is inclusive, to take in the value at index kRecordFileValues; the folder at
        // index 5 has to stay outside the loop, as it is no product file.
        for (size_t i = 0; i <= kRecordFileValues; ++i) EXPECT_TRUE(IsRecordedProductFile(values[i].text, values[5].text));
        EXPECT_EQ(IsRootFolder(values[5].text), c.isRoot);
        // Installing into a root is allowed and its files are found again, but the root itself
        // must stay.
        EXPECT_EQ(IsRemovableFolder(values[5].text, "C:\\WINDOWS", "C:\\WINDOWS\\system32"), !c.isRoot);
    }
    // What Setup cannot record so that it is found again is refused before anything is written.
    const std::string fits = "D:\\" + std::string(259 - 3 - 12, 'x');   // + "\\Corvane.exe" is 259
    // The length limit follows from the cut at 259 characters: 247 of folder plus 12 for the
    // backslash and the program's file name fit exactly. One letter more would cut the end off the
    // recorded name, and the uninstaller would look for a file that does not exist.
    struct { std::string folder; bool usable; } refused[] = {
        {fits, true}, {fits + "y", false}, {"", false}, {"Corvane", false}, {"\\\\server", false},
        {"D:\\a\\..\\b", false}, {"D:\\a:b", false}, {"D:\\a*", false}, {"\\\\?\\D:\\a", false},
        {"\\\\.\\pipe\\x", false}, {"D:\\...", false},
    };
    // Normalising comes first, so it must not turn a refused form into a usable one: a part made
    // only of dots, for example, may not just disappear and leave the drive root.
    for (const auto& r : refused) EXPECT_EQ(UsableDestination(NormalisedFolder(r.folder)), r.usable) << r.folder;
    // A name without a drive or share has no root, and the empty text says so.
    EXPECT_EQ(DriveRootOf("Corvane"), "");
}

TEST(UninstallRules, RecordKeyPathFromTheCommandLine) {
    struct { const char* line; const char* path; } cases[] = {
        {"-\"Software\\Quellmark\\Corvane\\1.42\\Uninstall\"", "Software\\Quellmark\\Corvane\\1.42\\Uninstall"},
        {"-\"Software\\Quellmark\\Corvane\\1.42\\Uninstall\\\"", "Software\\Quellmark\\Corvane\\1.42\\Uninstall"},
        {"\"Software\\X\"", "Software\\X"},           // without "-": first and last character go
        {"-\"\"", ""},
        {"-", ""},
        {"x", ""},
        {"-\"A-B\"", "A-B"},                            // only the first "-" counts
    };
    // The text after the first "-" loses its first and last character, normally the quotes, and
    // then a backslash at its end. A later "-" stays part of the path, and a text too short to
    // hold both quotes gives an empty path instead of an underflowing length.
    for (const auto& c : cases) EXPECT_EQ(RecordKeyPath(c.line), c.path) << c.line;
    EXPECT_EQ(RootFromName("HKEY_CLASSES_ROOT"), RegistryRoot::ClassesRoot);
    EXPECT_EQ(RootFromName("HKEY_CURRENT_USER"), RegistryRoot::CurrentUser);
    // The name is compared with its case, and a name that is not recognised falls back to the
    // local machine root.
    EXPECT_EQ(RootFromName("hkey_current_user"), RegistryRoot::LocalMachine);
    EXPECT_EQ(RootFromName(""), RegistryRoot::LocalMachine);
}

// The new line goes behind the last filled line of the first [rename] section, so blank lines
// before the next section stay where they are. Without such a section, one is added at the end. A
// header counts only when it stands on a line of its own, apart from blanks and in any case; one
// inside a comment or a value does not.
TEST(UninstallRules, WininitText) {
    // In the [rename] section the target stands left of the "=", and a target of NUL makes Windows
    // delete the file at its next start.
    const std::string path = "c:\\corvane\\corvane.exe", nul = "NUL=" + path;
    struct { const char* shape; std::string existing, text; } cases[] = {
        {"section last", "[rename]\r\nc:\\a.exe=c:\\a.ex~", "[rename]\r\nc:\\a.exe=c:\\a.ex~\r\n" + nul},
        {"no section", "[boot]\r\nx=1", "[boot]\r\nx=1\r\n[rename]\r\n" + nul},
        {"blank lines at the end", "[rename]\r\n \t\r\n\r\n", "[rename]\r\n" + nul},
        {"empty file", "", "\r\n[rename]\r\n" + nul},
        {"only a commented header", "; [rename]", "; [rename]\r\n[rename]\r\n" + nul},
        {"commented header and a section", "; [rename]\r\n[boot]\r\nx=1\r\n",
         "; [rename]\r\n[boot]\r\nx=1\r\n[rename]\r\n" + nul},
        {"header in a value", "[boot]\r\nshell=[rename]", "[boot]\r\nshell=[rename]\r\n[rename]\r\n" + nul},
        {"section not last",
         "[rename]\r\na=b\r\n\r\n[boot]\r\nx=1\r\n",
         "[rename]\r\na=b\r\n" + nul + "\r\n\r\n[boot]\r\nx=1\r\n"},
        {"empty section not last, other case, blanks", "; keep\r\n  [Rename] \r\n[boot]\r\n",
         "; keep\r\n  [Rename] \r\n" + nul + "\r\n[boot]\r\n"},
        {"two sections: the first counts", "[rename]\r\na=b\r\n[x]\r\n[rename]\r\nc=d",
         "[rename]\r\na=b\r\n" + nul + "\r\n[x]\r\n[rename]\r\nc=d"},
        {"bare line feeds", "[rename]\na=b\n[boot]\nx=1\n", "[rename]\na=b\n" + nul + "\r\n[boot]\nx=1\n"},
        {"capitals, last", "[RENAME]", "[RENAME]\r\n" + nul},
    };
    // The inserted line brings its own CR LF, and the lines already there keep their endings, even
    // bare line feeds.
    for (const auto& c : cases) EXPECT_EQ(WininitWithDelete(&c.existing, path), c.text) << c.shape;
    // A null pointer stands for a missing file and gives no leading line break, whereas an
    // existing empty file gets one.
    EXPECT_EQ(WininitWithDelete(nullptr, path), "[rename]\r\n" + nul);
}

TEST(UninstallRules, ARecordListingTooManyEntriesIsRefused) {
    struct { uint32_t files, keys; bool plausible; } cases[] = {
        {5, 4, true}, {0, 0, true}, {100, 100, true}, {101, 4, false}, {5, 101, false},
        {300000, 4, false}, {0xFFFFFFFFu, 4, false}, {5, 0xFFFFFFFFu, false},
    };
    // Each count is checked on its own, with 100 still accepted. The counts have to stay unsigned:
    // read as signed, 0xFFFFFFFF would be -1 and pass a test for at most 100.
    for (const auto& c : cases) EXPECT_EQ(RecordCountsPlausible(c.files, c.keys), c.plausible) << c.files << "/" << c.keys;
}

// A path qualifies when it is the recorded folder, one backslash and a product file name, compared
// without regard to case. The folder may be given with or without its closing backslash. Forms
// that Windows would resolve to something else, such as "..", a stream after a colon or a dot at
// the end, are refused instead of being resolved.
TEST(UninstallRules, OnlyTheProductsFilesInTheRecordedFolder) {
    struct { std::string path, folder; bool removed; } cases[] = {
        {"C:\\Corvane.exe", "C:", true},
        {"C:\\corvane.gid", "C:", true},
        {"D:\\Apps\\Corvane\\CORVANE.HLP", "d:\\apps\\corvane", true},
        {"D:\\Apps\\Corvane\\ostrev.asc", "D:\\Apps\\Corvane\\", true},
        {"C:\\boot.ini", "C:", false},
        {"C:\\windows\\brisolt.exe", "C:\\windows", false},              // the uninstaller goes by itself
        {"C:\\windows\\Corvane.exe", "C:\\Apps", false},                 // not in the recorded folder
        {"C:\\Apps\\..\\Corvane.exe", "C:\\Apps\\..", false},
        {"C:\\Apps\\Sub\\Corvane.exe", "C:\\Apps", false},
        {"C:\\Apps/Corvane.exe", "C:\\Apps", false},
        {"C:\\Apps\\Corvane.exe:stream", "C:\\Apps", false},
        {"C:\\Apps\\Corvane.exe.", "C:\\Apps", false},
        {"\\\\server\\share\\Corvane.exe", "\\\\server\\share", true},
        {"\\\\Server\\Share\\Apps\\corvane.gid", "\\\\server\\share\\apps\\", true},
        {"\\\\server\\Corvane.exe", "\\\\server", false},                 // a share needs a name
        {"\\\\?\\C:\\Apps\\Corvane.exe", "\\\\?\\C:\\Apps", false},
        {"\\\\server\\share\\Corvane.exe", "C:", false},
        {"D:\\\xc4rger\\Corvane.exe", "d:\\\xe4rger", true},                 // Windows letters fold too
        {"Corvane.exe", "", false},
        {"C:\\Apps\\Corvane.exe", "", false},
        {"C:\\Apps\\Corv\nane.exe", "C:\\Apps", false},
    };
    // An empty folder must refuse even a full path to a product file, since nothing then ties that
    // file to the installation.
    for (const auto& c : cases) EXPECT_EQ(IsRecordedProductFile(c.path, c.folder), c.removed) << c.path;
}

// Being a full path is not enough: a drive root, a share root and the two system folders passed in
// are refused in any case and with extra backslashes.
TEST(UninstallRules, OnlyAFolderAwayFromTheSystem) {
    const std::string windows = "C:\\WINDOWS", system = "C:\\WINDOWS\\system32";
    struct { std::string folder; bool removed; } cases[] = {
        {"D:\\Apps\\Corvane", true},
        {"C:\\Program Files\\Corvane", true},
        {"C:", false},
        {"C:\\", false},
        {"C:\\\\", false},
        {"c:\\windows", false},
        {"C:\\Windows\\System32", false},
        {"C:\\WINDOWS\\Fonts", true},       // below the Windows folder, yet not it: only an empty folder goes
        {"C:\\Apps\\..\\WINDOWS", false},
        {"\\\\server\\share", false},
        {"\\\\server\\share\\Corvane", true},
        {"Corvane", false},
    };
    // A path with ".." is refused as it stands, because "C:\Apps\..\WINDOWS" differs from the
    // Windows folder as text yet names the same place.
    for (const auto& c : cases) EXPECT_EQ(IsRemovableFolder(c.folder, windows, system), c.removed) << c.folder;
}

TEST(UninstallRules, OnlyTheProductsRegistryEntries) {
    using R = RegistryRoot;
    // The record's own path decides which product's entries qualify: the product key two levels
    // above it and the keys below that one.
    const std::string record = "Software\\Quellmark\\Corvane\\1.42\\Uninstall";
    // An empty value stands for the whole key, and a filled one for just that value. The
    // difference matters for the Run key, which other programs share: only the product's own value
    // there may go.
    struct { R root; std::string key, value; bool removed; } cases[] = {
        {R::CurrentUser, "Software\\Quellmark\\Corvane", "", true},
        {R::LocalMachine, "Software\\Quellmark\\Corvane", "", true},
        {R::LocalMachine, "software\\quellmark\\corvane\\1.42", "", true},
        {R::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Corvane", true},
        {R::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvane 1.42", "", true},
        {R::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "", false},   // the whole key
        {R::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Other", false},
        {R::CurrentUser, "Software\\Quellmark\\Other", "", false},     // another product of the maker
        {R::LocalMachine, "Software\\Quellmark\\Corvanex", "", false},
        {R::LocalMachine, "Software\\Quellmark", "", false},            // the maker's key has its own rule
        {R::LocalMachine, "Software", "", false},
        {R::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", "", false},
        {R::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\A\\B", "", false},
        {R::LocalMachine, "Software\\Quellmark\\Corvane\\..\\Other", "", false},
        {R::LocalMachine, "Software\\Quellmark\\Corvane\\\\", "", false},
        {R::ClassesRoot, "Software\\Quellmark\\Corvane", "", false},
        {R::LocalMachine, "", "", false},
    };
    // The comparison must end at a backslash or at the end of the key, or a product whose name
    // merely begins the same would match. Keys with ".." or empty parts are refused, and so is a
    // root in which Setup records nothing.
    for (const auto& c : cases) EXPECT_EQ(IsProductKeyEntry(c.root, c.key, c.value, record), c.removed) << c.key;
    // A record outside the maker's key names no product.
    EXPECT_FALSE(IsProductKeyEntry(R::CurrentUser, "Software\\Other", "", "Software\\Other\\1.0\\Uninstall"));
    // A path that stops at the product key lacks the version and the last part, so it cannot serve
    // as a record.
    EXPECT_FALSE(IsProductKeyEntry(R::CurrentUser, "Software\\Quellmark\\Corvane", "", "Software\\Quellmark\\Corvane"));
    // An entry of the installed programs' list goes only when it runs this record.
    EXPECT_TRUE(IsInstalledProgramsEntry(R::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\X", ""));
    // Recognises the entry by its place in the registry alone, whichever program it belongs to;
    // whether it belongs to this record is then for RunsRecord to tell from its command.
    EXPECT_FALSE(IsInstalledProgramsEntry(R::LocalMachine, "Software\\Quellmark\\Corvane", ""));
    struct { std::string command; bool runs; } commands[] = {
        {"C:\\WINDOWS\\brisolt.exe -\"" + record + "\"", true},
        {"C:\\my-apps\\brisolt.exe -\"" + record + "\"", true},
        {"C:\\WINDOWS\\brisolt.exe -\"SOFTWARE\\Quellmark\\Corvane\\1.42\\Uninstall\\\"", true},
        {"C:\\WINDOWS\\brisolt.exe -\"Software\\Quellmark\\Other\\1.0\\Uninstall\"", false},
        {"C:\\Program Files\\Other\\uninst.exe /S", false},
        {"", false},
    };
    // The program's path may hold a "-" itself, as in "my-apps", so the argument cannot be taken
    // from the first one in the line. Case and a closing backslash in the key path make no
    // difference.
    for (const auto& c : commands) EXPECT_EQ(RunsRecord(c.command, record), c.runs) << c.command;
    EXPECT_TRUE(IsMakerKey("Software\\Quellmark"));
    EXPECT_TRUE(IsMakerKey("SOFTWARE\\quellmark"));
    EXPECT_FALSE(IsMakerKey("Software"));
    // Matches the maker's key exactly apart from case, so neither the parent above it nor a
    // product below it counts.
    EXPECT_FALSE(IsMakerKey("Software\\Quellmark\\Corvane"));
}

}  // namespace
