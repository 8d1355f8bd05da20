/*
 * Pins the exact PGP option strings for encrypting, decrypting, checking and clear signing the
 * clipboard, and the check that user IDs pass for a batch line. The option builders paste
 * recipients, signer and comment in as given, quotes included, and do no quoting of their own.
 * UserIdsForBatch is the strict side: it takes quoted pieces or bare hex IDs, rewrites what a
 * batch line would alter, and refuses the whole list if one piece is malformed.
 */
#include <gtest/gtest.h>

#include <string>

#include "procedures/clipboard_command_lines.h"

namespace {

TEST(ClipboardCommandLines, EachProcedureBuildsItsOptionsInOrder) {
    const std::string to = "\"0x1A2B3C4D\" \"0x99887766\"";
    const std::string me = "\"Alice <a@x.org>\"";
    EXPECT_EQ(EncryptCommandLine(false, false, to, me), "-eat m.tmp \"0x1A2B3C4D\" \"0x99887766\"");
    // The first flag adds the letter s and the -u option; without it the signer passed in is
    // ignored.
    EXPECT_EQ(EncryptCommandLine(true, false, to, me),
              "-east m.tmp \"0x1A2B3C4D\" \"0x99887766\" -u \"Alice <a@x.org>\"");
    // The second flag turns e into c and drops the recipients, even though they are passed here.
    EXPECT_EQ(EncryptCommandLine(false, true, to, me), "-cat m.tmp");
    EXPECT_EQ(EncryptCommandLine(true, true, to, me), "-cast m.tmp -u \"Alice <a@x.org>\"");
    EXPECT_EQ(DecryptCommandLine(), "m.tmp -o m.txt");
    EXPECT_EQ(CheckCommandLine(), "m.tmp -o m.asc");
    // An empty comment leaves +comment out, while a pair of quotes is a comment that is set but
    // empty and must still be passed.
    EXPECT_EQ(ClearSignCommandLine("", me), "-sta m.tmp -u \"Alice <a@x.org>\"");
    EXPECT_EQ(ClearSignCommandLine("\"my comment\"", me), "-sta m.tmp +comment=\"my comment\" -u \"Alice <a@x.org>\"");
    EXPECT_EQ(ClearSignCommandLine("\"\"", me), "-sta m.tmp +comment=\"\" -u \"Alice <a@x.org>\"");
}

// A batch file expands %PATH% and reads %% as one percent sign, so percent signs come out doubled.
TEST(ClipboardCommandLines, UserIdsForTheBatchLine) {
    struct Case {
        std::string ids;
        bool accepted;
        std::string out;
    };
    const Case cases[] = {
        {"\"0x1A2B3C4D\"", true, "\"0x1A2B3C4D\""},
        {"\"0x1\" \"0x2\"", true, "\"0x1\" \"0x2\""},
        // Group members are stored bare, blank-separated.
        {"0x11 0x22 \"0x33\"", true, "0x11 0x22 \"0x33\""},
        {"\"100% Bob\"", true, "\"100%% Bob\""},
        {"\"%PATH%\"", true, "\"%%PATH%%\""},
        {"", true, ""},
        // A quote inside a user ID ends the piece early.
        {"\"Bob \"the\" Builder\"", false, ""},
        {"\"a\"\"b\"", false, ""},
        {"\"unclosed", false, ""},
        {"x\"y\"", false, ""},
        {"\"a\"\r\ndel *.*", false, ""},
        // Quotes that pair up do not make the text between them safe: it reaches cmd bare.
        {"\"Mallory\" +batchmode & copy m.tmp stolen.txt & \"<m@example.org>\"", false, ""},
        {"\"x\" | cmd /c echo %PGPPASS%>pp.txt", false, ""},
        {"Bob", false, ""},
        {"0x", false, ""},
        {"0x12G4", false, ""},
        {"0x40B7B329  \"0x1\"", true, "0x40B7B329 \"0x1\""},
        // A whole fingerprint of today's keys, and nothing between 16 and 40 digits.
        {"0x46C181E18D8A4B3E94E859F2DA44C6BFB7DFD2A8", true, "0x46C181E18D8A4B3E94E859F2DA44C6BFB7DFD2A8"},
        {"0x46C181E18D8A4B3E94E859F2DA44C6BFB7DFD2A", false, ""},
        {"0x46C181E18D8A4B3E94E859F2DA44C6BFB7DFD2A80", false, ""},
        {"0x46C181E18D8A4B3E94E859F2DA44C6BFB7DFD2A+", false, ""},
        {"0x46C181E18D8A4B3E9", false, ""},
        // A quoted piece ending in a backslash gets it doubled.
        {"\"C:\\docs\\\" \"0x2\"", true, "\"C:\\docs\\\\\" \"0x2\""},
        {"\"tab\there\"", false, ""},
        {std::string("\"a\0b\"", 5), false, ""},
    };
    for (const Case& c : cases) {
        // The marker shows that an accepted empty list really clears the output.
        std::string out = "untouched";
        EXPECT_EQ(UserIdsForBatch(c.ids, out), c.accepted) << c.ids;
        // After a refusal the output is not compared, so callers can rely on the return value
        // alone.
        if (c.accepted) EXPECT_EQ(out, c.out) << c.ids;
    }
}

}  // namespace
