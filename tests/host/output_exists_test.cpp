// The output name PGP will write, the name PGP refused to replace, and the next free name.
#include "procedures/output_exists.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "procedures/procedure_code.h"

namespace {

// The ending depends on the procedure and on armor: .pgp or .asc when encrypting, .sig for an
// armored signature, and no ending after decrypting. A dot in a folder name is no extension, and
// neither is the leading dot of ".hidden", which gets .out instead of losing its whole name.
TEST(OutputExists, TheNamePgpWillWrite) {
    struct Case {
        int code;
        const char* file;
        // With restore set, decrypting has no predictable name and the result is empty.
        bool armor, restore;
        const char* name;
    } cases[] = {
        {PROC_FILE_ENCRYPT, "C:\\a.b\\report.txt", false, false, "C:\\a.b\\report.pgp"},
        {PROC_FILE_ENCRYPT_SIGN, "C:\\a\\two.dots.txt", true, false, "C:\\a\\two.dots.asc"},
        {PROC_FILE_ENCRYPT, "C:\\a.b\\no extension", true, false, "C:\\a.b\\no extension.asc"},
        {PROC_FILE_SIGN, "C:\\a\\data.bin", true, false, "C:\\a\\data.sig"},
        {PROC_FILE_DECRYPT, "C:\\a\\report.pgp", false, false, "C:\\a\\report"},
        {PROC_FILE_DECRYPT, "C:\\a.b\\.hidden", false, false, "C:\\a.b\\.hidden.out"},
        {PROC_FILE_DECRYPT, "C:\\a\\report.pgp", false, true, ""},  // the name is in the message
        {PROC_FILE_CHECK, "C:\\a\\report.sig", false, false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PredictedOutputName(c.code, c.file, c.armor, c.restore), c.name) << c.file;
}

TEST(OutputExists, TheNamePgpRefusedToReplace) {
    EXPECT_EQ(RefusedOutputName("Plaintext filename: m.txt\r\n\aOutput file 'm.txt' already exists.\r\n\r\n"), "m.txt");
    // The doubled quote is kept as it stands and doesn't end the name; the name runs up to the
    // quote before "already exists".
    EXPECT_EQ(RefusedOutputName("\aOutput file 'C:\\it''s here\\a b.txt' already exists.  Overwrite (y/N)? "),
              "C:\\it''s here\\a b.txt");
    // A name broken by a line end or an empty one counts as no name at all.
    EXPECT_EQ(RefusedOutputName("Output file 'cut\r\nthere' already exists."), "");
    EXPECT_EQ(RefusedOutputName("Output file '' already exists."), "");
    EXPECT_EQ(RefusedOutputName("Good signature from user \"x\"."), "");

    // Only a name beside the message (or a plain one, in the current folder) is moved aside.
    const char* file = "C:\\Mail\\report.pgp";
    EXPECT_TRUE(RefusedNameIsBeside("report.txt", file));
    // Folders are compared without regard to case.
    EXPECT_TRUE(RefusedNameIsBeside("c:\\mail\\report.txt", file));
    EXPECT_FALSE(RefusedNameIsBeside("C:\\Windows\\win.ini", file));
    EXPECT_FALSE(RefusedNameIsBeside("..\\..\\boot.ini", file));
    // The folder matches here, but ".." is no file name; the next line has no name at all after
    // the folder.
    EXPECT_FALSE(RefusedNameIsBeside("C:\\Mail\\..", file));
    EXPECT_FALSE(RefusedNameIsBeside("C:\\Mail\\", file));
}

TEST(OutputExists, KeepBothTakesTheNextFreeName) {
    std::set<std::string> taken = {"C:\\a\\report (2).txt", "C:\\a\\report (3).txt"};
    auto isTaken = [&](const std::string& name) { return taken.count(name) > 0; };
    // Numbers start at 2, and the first one not taken wins: 2 and 3 are in the set, so 4. The
    // plain name is not in the set and is still not offered.
    EXPECT_EQ(NextFreeName("C:\\a\\report.txt", isTaken), "C:\\a\\report (4).txt");
    EXPECT_EQ(NextFreeName("C:\\a.b\\report", isTaken), "C:\\a.b\\report (2)");
    // The search gives up with an empty name when every candidate is taken, so it cannot run
    // forever.
    EXPECT_EQ(NextFreeName("C:\\a\\x.txt", [](const std::string&) { return true; }), "");
    EXPECT_EQ(OutputExistsText("C:\\a\\report.txt", "C:\\a\\report (2).txt"),
              "report.txt already exists in C:\\a\\.\n\nReplace it with PGP's new output, keep both (the new one as "
              "report (2).txt), or cancel?");
}

}  // namespace
