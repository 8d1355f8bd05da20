/*
 * Checks setting, reading and removing one key's line in a PGP config.txt that is held in memory
 * as a single string. Setting prefers the last active line, then a commented one, and otherwise
 * appends. Keys match without regard to case, and CR, LF and Ctrl-Z each end a line. The tables
 * drive the parameterised tests, and the plain tests after them cover the line finder, refused
 * input, a large text and the distributed files.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "pgp/config_text.h"

namespace {

using namespace std::string_literals;

struct SetCase {
    const char* name;
    // A std::string rather than a char pointer, because one case has a NUL byte inside and a
    // pointer would cut the text there.
    std::string before;
    const char* key;
    const char* value;
    std::string after;
};

// Every line other than the key's own must come out byte for byte.
const SetCase kSetCases[] = {
    {"RewritesActiveLine", "A = 1\r\nPubRing = \"c:\\old.pgp\"\r\nB = 2\r\n", "PubRing", "c:\\new.pgp",
     "A = 1\r\nPubRing = \"c:\\new.pgp\"\r\nB = 2\r\n"},
    {"ActivatesCommentedLine", "# PubRing = \"a:\\pubring.pgp\"\r\nX = 1\r\n", "PubRing", "c:\\p.pgp",
     "PubRing = \"c:\\p.pgp\"\r\nX = 1\r\n"},
    {"KeyIgnoresCase", "pubring=old\r\n", "PubRing", "n", "pubring= \"n\"\r\n"},
    {"AppendsMissingKeyAfterTrimmedEnd", "A = 1\r\nB = 2\r\n\r\n  \r\n\r\n", "PubRing", "p",
     "A = 1\r\nB = 2\r\nPubRing = \"p\"\r\n"},
    {"AppendsToEmptyFile", "", "SecRing", "s", "\r\nSecRing = \"s\"\r\n"},
    {"LfOnlyFileKeepsOtherLines", "A = 1\nPubRing = old\nB = 2\n", "PubRing", "p",
     "A = 1\nPubRing = \"p\"\r\nB = 2\n"},
    {"NoFinalLineEndStaysWithout", "A = 1\r\nPubRing = old", "PubRing", "p", "A = 1\r\nPubRing = \"p\""},
    {"NoFinalLineEndWhenAppending", "A = 1", "PubRing", "p", "A = 1\r\nPubRing = \"p\"\r\n"},
    {"CommentMentioningKeyIsNotTheLine",
     "# Set PubRing = \"x\" to use another ring\r\nPubRing = old\r\n", "PubRing", "p",
     "# Set PubRing = \"x\" to use another ring\r\nPubRing = \"p\"\r\n"},
    {"ValueMentioningKeyIsNotTheLine", "# BakRing = \"a:\\secring.pgp\"\r\nA = 1\r\n", "SecRing", "s",
     "# BakRing = \"a:\\secring.pgp\"\r\nA = 1\r\nSecRing = \"s\"\r\n"},
    {"KeyLineWithoutEqualsSurvives", "PubRing\r\nA = 1\r\n", "PubRing", "p",
     "PubRing\r\nA = 1\r\nPubRing = \"p\"\r\n"},
    {"LongerKeyIsAnotherKey", "PubRingX = 1\r\n", "PubRing", "p", "PubRingX = 1\r\nPubRing = \"p\"\r\n"},
    {"ActiveLineWinsOverEarlierComment", "# PubRing = \"a:\\p\"\r\nPubRing = old\r\n", "PubRing", "new",
     "# PubRing = \"a:\\p\"\r\nPubRing = \"new\"\r\n"},
    // PGP takes the last setting of a key, so that is the one made to name Corvane's ring.
    {"LastActiveLineIsRewritten", "PubRing = a\r\nPubRing = b\r\n", "PubRing", "c",
     "PubRing = a\r\nPubRing = \"c\"\r\n"},
    {"IndentedLineIsTrimmed", "  \tPubRing = old  \r\nA\r\n", "PubRing", "p", "PubRing = \"p\"\r\nA\r\n"},
    {"NulByteAndWhatFollowsSurvive", "A = 1\r\nPubRing = o\r\nX\0Y\r\nZ = 3\r\n"s, "PubRing",
     "p", "A = 1\r\nPubRing = \"p\"\r\nX\0Y\r\nZ = 3\r\n"s},
    // PGP stops reading at a Ctrl-Z: a new line goes before it, a line after it is not the key's.
    {"AppendsBeforeEndMark", "A = 1\r\n\x1a", "PubRing", "p", "A = 1\r\nPubRing = \"p\"\r\n\x1a"},
    {"LineAfterEndMarkIsNotTheLine", "A = 1\r\n\x1aPubRing = old\r\n", "PubRing", "p",
     "A = 1\r\nPubRing = \"p\"\r\n\x1aPubRing = old\r\n"},
    {"LineEndedByTheMark", "PubRing = old\x1a", "PubRing", "p", "PubRing = \"p\"\x1a"},
    // A lone CR ends a line too: the other settings on "one line" survive.
    {"LoneCrLineEnds", "PubRing = a\rSecRing = b\rArmor = on\r", "PubRing", "p",
     "PubRing = \"p\"\r\nSecRing = b\rArmor = on\r"},
    {"LoneCrBeforeTheKey", "A = 1\rSecRing = b\rArmor = on\r", "SecRing", "s",
     "A = 1\rSecRing = \"s\"\r\nArmor = on\r"},
};

class SetConfig : public ::testing::TestWithParam<SetCase> {};

// Only the value is replaced, so the key keeps the file's spelling and spacing: pubring=old set to
// n becomes pubring= "n". If the line had an end, it becomes CR LF, even in a file that otherwise
// uses LF or lone CR.
TEST_P(SetConfig, RewritesOnlyTheKeysLine) {
    const SetCase& c = GetParam();
    std::string content = c.before;
    ASSERT_TRUE(SetConfigValue(content, c.key, c.value));
    EXPECT_EQ(content, c.after);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores. The Cases prefix keeps this suite apart from the plain SetConfig tests below.
INSTANTIATE_TEST_SUITE_P(Cases, SetConfig, ::testing::ValuesIn(kSetCases),
                         [](const ::testing::TestParamInfo<SetCase>& i) { return std::string(i.param.name); });

struct GetCase {
    const char* name;
    const char* content;
    const char* key;
    // False also for a key whose value is blank or just a pair of quotes, so a caller can't tell
    // these from a missing key.
    bool found;
    const char* value;
};

const GetCase kGetCases[] = {
    {"Quoted", "PubRing = \"c:\\pgp\\pubring.pgp\"\r\n", "PubRing", true, "c:\\pgp\\pubring.pgp"},
    {"Unquoted", "Language = de\r\n", "Language", true, "de"},
    {"NoBlanksAroundEquals", "language=fr", "Language", true, "fr"},
    {"Commented", "# Language = fr\r\n", "Language", false, ""},
    {"Missing", "A = 1\r\n", "Language", false, ""},
    {"EmptyValue", "Language =   \r\n", "Language", false, ""},
    {"EmptyQuotes", "Language = \"\"\r\n", "Language", false, ""},
    {"CommentedBeforeActive", "# Language = fr\r\nLanguage = de\r\n", "Language", true, "de"},
    {"OnlyFirstEqualsSplits", "Comment = a=b\r\n", "Comment", true, "a=b"},
    {"LineWithoutEqualsSkipped", "Language\r\nLanguage = es\r\n", "Language", true, "es"},
    {"AfterEndMarkUnread", "Language = de\r\n\x1aLanguage = fr\r\n", "Language", true, "de"},
    {"LoneCrEndsTheValue", "Armor = on\rLanguage = de\rX = 1\r", "Language", true, "de"},
};

class GetConfig : public ::testing::TestWithParam<GetCase> {};

TEST_P(GetConfig, ReadsTheKeysValue) {
    const GetCase& c = GetParam();
    // Overwritten on success. When the key is not found the value is not compared, so its content
    // is then left open.
    std::string value = "junk";
    EXPECT_EQ(GetConfigValue(c.content, c.key, value), c.found);
    if (c.found) EXPECT_EQ(value, c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, GetConfig, ::testing::ValuesIn(kGetCases),
                         [](const ::testing::TestParamInfo<GetCase>& i) { return std::string(i.param.name); });

TEST(FindConfigLine, SplitsContentIntoThreePieces) {
    std::string before, after, line;
    // The key b finds B. The line comes back trimmed, and its two trailing blanks end up in none
    // of the three pieces, so joining them again does not always restore the content.
    ASSERT_TRUE(FindConfigLine("A\nB = 1  \r\nC\n", before, after, line, "b"));
    EXPECT_EQ(before, "A\n");
    EXPECT_EQ(line, "B = 1");
    // The line end belongs to the piece after the line, so a replacement must not bring its own
    // without dropping this one.
    EXPECT_EQ(after, "\r\nC\n");

    // A line without an end is found too, with nothing on either side.
    ASSERT_TRUE(FindConfigLine("B = 1", before, after, line, "B"));
    EXPECT_EQ(before, "");
    EXPECT_EQ(after, "");

    EXPECT_FALSE(FindConfigLine("A = 1\r\n", before, after, line, "B"));
    // An empty key matches no line, not the first one.
    EXPECT_FALSE(FindConfigLine("A = 1\r\n", before, after, line, ""));
}

// An empty value is refused and does not delete the line; that is what RemoveConfigLine does.
TEST(SetConfig, EmptyKeyOrValueChangesNothing) {
    std::string content = "A = 1\r\n";
    EXPECT_FALSE(SetConfigValue(content, "", "x"));
    EXPECT_FALSE(SetConfigValue(content, "A", ""));
    EXPECT_EQ(content, "A = 1\r\n");
}

TEST(RemoveConfig, LeavesLineEndAsEmptyLine) {
    std::string content = "A = 1\r\nPubRing = x\r\nB = 2\r\n";
    ASSERT_TRUE(RemoveConfigLine(content, "PubRing"));
    EXPECT_EQ(content, "A = 1\r\n\r\nB = 2\r\n");
    // With the line gone, a second removal reports false and leaves the content as it is.
    EXPECT_FALSE(RemoveConfigLine(content, "PubRing"));
    EXPECT_EQ(content, "A = 1\r\n\r\nB = 2\r\n");
}

// Each filler line is 50 bytes, so 20972 of them, 1048600 bytes, stand on either side of the real
// line. They name the key and contain an equals sign, so a plain text search would stop at the
// wrong place.
TEST(SetConfig, MebibyteFileKeepsEveryOtherByte) {
    std::string filler;
    while (filler.size() < (1u << 20)) filler += "# filler line mentioning pubring and secring = x\r\n";
    std::string content = filler + "PubRing = old\r\n" + filler;
    ASSERT_TRUE(SetConfigValue(content, "PubRing", "new"));
    EXPECT_EQ(content, filler + "PubRing = \"new\"\r\n" + filler);
}

std::string ReadFixture(const std::string& relative) {
    // Binary mode keeps CR LF and Ctrl-Z as they are in the file; text mode on Windows would
    // change them.
    std::ifstream in(std::string(CORVANE_FIXTURES) + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // A file that can't be opened gives an empty string, which the caller takes as a missing
    // fixture.
    return in ? s.str() : std::string();
}

// The distributed config.txt: its ring lines are commented out, and a BakRing line names
// secring.pgp in its value.
TEST(SetConfig, DistributedConfigFile) {
    for (const char* name : {"pgp263/dist/dos/CONFIG.TXT", "pgp263/dist/unix/config.txt"}) {
        std::string original = ReadFixture(name);
        // The skip leaves the whole test, not just this pass of the loop.
        if (original.empty()) GTEST_SKIP() << "fixture " << name << " not available";
        std::string content = original;
        ASSERT_TRUE(SetConfigValue(content, "PubRing", "c:\\pgp\\pubring.pgp"));
        // Works on the result of the first call, so the second edit must also leave the new
        // PubRing line alone.
        ASSERT_TRUE(SetConfigValue(content, "SecRing", "c:\\pgp\\secring.pgp"));

        std::string value;
        ASSERT_TRUE(GetConfigValue(content, "SecRing", value));
        EXPECT_EQ(value, "c:\\pgp\\secring.pgp");
        ASSERT_TRUE(GetConfigValue(content, "Language", value));
        EXPECT_EQ(value, "en");
        EXPECT_NE(content.find("# BakRing = \"a:\\secring.pgp\""), std::string::npos);

        // Only the two ring lines differ: same number of lines, the rest equal.
        auto lines = [](const std::string& text) {
            std::vector<std::string> out;
            std::stringstream s(text);
            // Splits at LF only, so a CR stays on its line and a changed line end counts as a
            // difference.
            for (std::string l; std::getline(s, l);) out.push_back(l);
            return out;
        };
        std::vector<std::string> a = lines(original), b = lines(content);
        // Equal counts show that the commented ring lines were activated in place and not
        // appended. The loop below also needs this, as it indexes both lists by the size of the
        // first.
        ASSERT_EQ(a.size(), b.size());
        int changed = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] == b[i]) continue;
            ++changed;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_TRUE(b[i].rfind("PubRing = \"", 0) == 0 || b[i].rfind("SecRing = \"", 0) == 0) << b[i];
        }
        EXPECT_EQ(changed, 2);
    }
}

}  // namespace
