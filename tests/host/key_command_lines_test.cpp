/*
 * Checks the table that turns a procedure code into a PGP key command line, a ring choice and a
 * run mode, along with two text helpers: one detects key lists that name nothing, the other tidies
 * captured report output. A caller looks up the form first and must test it for null before
 * building the line from it.
 */
#include <gtest/gtest.h>

#include <string>

#include "procedures/key_command_lines.h"
#include "procedures/procedure_code.h"

namespace {

TEST(KeyCommandLines, EachCommandItsOptionRingAndRun) {
    using M = KeyRunMode;
    // The line alone does not identify a command: revoke and disable both give -kd, and the two
    // edit commands both give -ke, so the ring flag and the mode have to be checked as well.
    struct Case {
        int code;
        std::string signer, line;
        bool publicRing;
        M mode;
    } cases[] = {
        {PROC_KEY_EXTRACT, "", "-kxa \"0x1A2B3C4D\" m.asc", true, M::Extract},
        {PROC_KEY_REMOVE, "", "-kr \"0x1A2B3C4D\"", true, M::Console},
        {PROC_KEY_REVOKE, "", "-kd \"0x1A2B3C4D\"", false, M::Console},
        {PROC_KEY_DISABLE, "", "-kd \"0x1A2B3C4D\"", true, M::ConsoleNoPause},
        {PROC_KEY_SIGN, "\"Alice Admin\"", "-ks \"0x1A2B3C4D\" -u \"Alice Admin\"", true, M::Console},
        {PROC_KEY_SIGN, "", "-ks \"0x1A2B3C4D\"", true, M::Console},
        {PROC_KEY_EDIT_TRUST, "", "-ke \"0x1A2B3C4D\"", true, M::Console},
        {PROC_KEY_EDIT, "", "-ke \"0x1A2B3C4D\"", false, M::Console},
        {PROC_KEY_FINGERPRINT, "", "-kvc \"0x1A2B3C4D\"", true, M::Report},
        {PROC_KEY_SIGNATURES, "", "-kc \"0x1A2B3C4D\"", true, M::Report},
    };
    for (const Case& c : cases) {
        const KeyCommandForm* form = FindKeyCommand(c.code);
        // Stops the test here, since the checks below dereference the form.
        ASSERT_NE(form, nullptr) << c.code;
        // Key ID and signer arrive already quoted and go in as they are. With an empty signer the
        // whole -u option is dropped, not just its value.
        EXPECT_EQ(KeyCommandLine(*form, "\"0x1A2B3C4D\"", c.signer), c.line);
        EXPECT_EQ(form->publicRing, c.publicRing) << c.code;
        EXPECT_EQ(form->mode, c.mode) << c.code;
    }
    // Only the signing command takes a signer.
    EXPECT_EQ(KeyCommandLine(*FindKeyCommand(PROC_KEY_REMOVE), "\"x\"", "\"me\""), "-kr \"x\"");
    // Codes without a form, known procedures among them, give null.
    for (int code : {int(PROC_KEY_GENERATE), int(PROC_KEY_ADD), int(PROC_ENCRYPT), 25}) EXPECT_EQ(FindKeyCommand(code), nullptr);
}

TEST(KeyCommandLines, TextsThatNameNoKey) {
    // Quotes and spaces alone count as no key, even a quoted space.
    for (const char* ids : {"", " ", "\"\"", "\"\" \"\"", "\" \""}) EXPECT_TRUE(NamesNoKey(ids)) << ids;
    // One non-empty name is enough, quoted or not, even after an empty pair.
    for (const char* ids : {"\"0x1\"", "x", "\"\" \"a\""}) EXPECT_FALSE(NamesNoKey(ids)) << ids;
}

TEST(KeyCommandLines, ReportIsFlushLeftButTheLastLineKeepsItsIndent) {
    // Both ends are trimmed first, then each line that ends in CR LF loses its indent. The last
    // line has lost its CR LF by then, so its three spaces stay; the blank line in the middle
    // stays too.
    EXPECT_EQ(KeyReportText("\r\n  Key ring: 'pubring.pgp'\r\n pub  1024/40B7B329 Alice\r\n\r\n"
                            "          Key fingerprint = 08 DC\r\n   1 matching key found.  \r\n\r\n"),
              "Key ring: 'pubring.pgp'\r\npub  1024/40B7B329 Alice\r\n\r\nKey fingerprint = 08 DC\r\n"
              "   1 matching key found.");
    EXPECT_EQ(KeyReportText("first\r\n    last keeps   "), "first\r\n    last keeps");
    // LF-only output is one line, kept as it stands apart from both ends.
    EXPECT_EQ(KeyReportText("  a\n  b  "), "a\n  b");
    // Output of nothing but white space comes back empty.
    EXPECT_EQ(KeyReportText(" \r\n\t "), "");
}

}  // namespace
