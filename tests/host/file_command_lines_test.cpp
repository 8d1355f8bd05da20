/*
 * Checks the argument lines that the file procedures pass to PGP, and the names under which an
 * armored result may appear. The line builders only join ready-made arguments with option letters,
 * while the name helpers work on a plain, unquoted path.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "procedures/file_command_lines.h"

namespace {

TEST(FileCommandLines, EncryptSignDecryptAndCheck) {
    // Already quoted and with its percent sign doubled; the expected lines repeat it unchanged, so
    // the builders must not quote or escape a second time.
    const std::string file = "\"C:\\My Files\\100%% report.txt\"";
    const std::string to = "\"0x1A2B3C4D\" \"0x99887766\" \"Alice\"";
    const std::string me = "\"Alice\"";
    struct Case {
        bool sign, conventional, armor;
        // The letters come in a fixed order: e or c, then s for signing, then a for armor.
        // Recipients appear only without conventional encryption, and "-u" with the user only when
        // signing, so all three flags together give "-csa", the file and "-u" with the user.
        std::string line;
    } cases[] = {
        {false, false, true, "-ea " + file + " " + to},
        {false, false, false, "-e " + file + " " + to},
        {true, false, true, "-esa " + file + " " + to + " -u " + me},
        {true, false, false, "-es " + file + " " + to + " -u " + me},
        {false, true, true, "-ca " + file},
        {false, true, false, "-c " + file},
        {true, true, true, "-csa " + file + " -u " + me},
        {true, true, false, "-cs " + file + " -u " + me},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileEncryptCommandLine(c.sign, c.conventional, c.armor, file, to, me), c.line);
    EXPECT_EQ(FileSignCommandLine(file, me), "-sb " + file + " -u " + me);
    EXPECT_EQ(FileDecryptCommandLine(file, false), file);
    EXPECT_EQ(FileDecryptCommandLine(file, true), "-p " + file);
    EXPECT_EQ(FileCheckCommandLine("\"a.sig\"", "\"a\""), "\"a.sig\" \"a\"");
}

TEST(FileCommandLines, ArmoredResultNames) {
    struct Case {
        std::string path, base;
    } cases[] = {
        {"C:\\docs\\letter.txt", "C:\\docs\\letter"},
        {"C:\\docs\\letter", "C:\\docs\\letter"},
        {"C:\\docs\\letter.tar.gz", "C:\\docs\\letter.tar"},
        // A dot in a folder name is no extension.
        {"C:\\my.docs\\letter", "C:\\my.docs\\letter"},
        {"C:\\my.docs\\letter.txt", "C:\\my.docs\\letter"},
        {"c:\\my_l~qvz\\some~etm.txt", "c:\\my_l~qvz\\some~etm"},
        {"letter.", "letter"},
        {".profile", ""},
    };
    for (const Case& c : cases) {
        // The cut is made at the last dot, provided that it comes after the last backslash.
        EXPECT_EQ(WithoutExtension(c.path), c.base) << c.path;
        EXPECT_EQ(ArmoredResultNames(c.path), (std::vector<std::string>{c.base + ".asc", c.base + ".as1", c.base + ".a01"}));
        // The pattern has to cover the three names above: each ends in ".a" plus two characters.
        EXPECT_EQ(ArmoredResultPattern(c.path), c.base + ".a??");
    }
}

}  // namespace
