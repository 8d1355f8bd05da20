/*
 * Checks the rules that stand between what a user types in the options and what is stored: hot key
 * modifiers, the armor comment, the GMT offset text, quoting, and the limits on paths, server
 * names and numbers. The functions are plain conversions and predicates called directly with
 * values, so the tests need no window, registry or set order. Most run from a table whose failing
 * row is named by its input.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/number_text.h"
#include "settings/options_rules.h"

namespace {

// Alt is 1 for the system and 4 in the hot key control, Shift is the reverse, and Ctrl is 2 in
// both. So Alt with Ctrl turns from 3 into 6, and a plain copy of the bits would swap Alt and
// Shift.
TEST(OptionsRules, HotKeyModifiersConvertBothWays) {
    struct Case {
        uint32_t system, control;
    } cases[] = {
        {0, 0}, {1, 4}, {2, 2}, {4, 1}, {1 | 2, 4 | 2}, {2 | 4, 2 | 1}, {1 | 2 | 4, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HotKeyControlModifiers(c.system), c.control) << c.system;
        EXPECT_EQ(SystemHotKeyModifiers(c.control), c.system) << c.control;
    }
    // The Windows key (system 8) and the extended-key flag (control 8) have no counterpart.
    EXPECT_EQ(HotKeyControlModifiers(8 | 1), 4u);
    EXPECT_EQ(SystemHotKeyModifiers(8 | 4), 1u);
}

// Quotes and control characters go first, then the text is cut to 100 characters, and an empty
// result gives way to the fallback. With 99 letters, two quotes and a "c", cutting first would
// lose the "c".
TEST(OptionsRules, CommentIsCleanedCutAndNeverEmpty) {
    const std::string fallback = "Corvane 1.42";
    struct Case {
        std::string typed, stored;
    } cases[] = {
        {"", fallback},
        {"\"\"", fallback},
        {"My \"own\" comment", "My own comment"},
        {"100% mine", "100% mine"},                       // the batch file escapes "%" itself
        {"line\r\nbreak\ttab", "linebreaktab"},
        {std::string(150, 'a'), std::string(100, 'a')},
        {std::string(99, 'b') + "\"\"c", std::string(99, 'b') + "c"},   // quotes go before the cut
        {std::string(200, 'x') + "\"", std::string(100, 'x')},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanComment(c.typed, fallback), c.stored) << c.typed;
}

// The difference of the hours needs a day added or taken away when the dates differ: 0 against 23
// on the day before is 0 - 23 + 24 = 1. The year has to be compared before the month, or January 1
// would count as earlier than December 31.
TEST(OptionsRules, GmtOffsetAcrossDayMonthAndYearChanges) {
    struct Case {
        ClockHour local, utc;
        const char* text;
    } cases[] = {
        {{2026, 6, 15, 15}, {2026, 6, 15, 12}, "GMT+3"},
        {{2026, 6, 15, 12}, {2026, 6, 15, 12}, "GMT0"},
        {{2026, 6, 15, 7}, {2026, 6, 15, 12}, "GMT-5"},
        {{2026, 7, 1, 0}, {2026, 6, 30, 23}, "GMT+1"},      // just after local midnight, month turn
        {{2027, 1, 1, 2}, {2026, 12, 31, 23}, "GMT+3"},     // year turn
        {{2026, 2, 28, 20}, {2026, 3, 1, 1}, "GMT-5"},      // local date behind
        {{2026, 6, 15, 23}, {2026, 6, 16, 10}, "GMT-11"},
    };
    for (const Case& c : cases) EXPECT_EQ(GmtOffsetText(UtcOffsetHours(c.local, c.utc)), c.text);
}

TEST(OptionsRules, OuterQuotes) {
    EXPECT_EQ(WithoutOuterQuotes("\"0x12345678\""), "0x12345678");
    EXPECT_EQ(WithoutOuterQuotes("\"\"Bob\"\""), "\"Bob\"");   // one of each only
    EXPECT_EQ(WithOuterQuotes("Bob"), "\"Bob\"");
    // Only the missing quote is added, so quoting a text twice changes nothing. A text of nothing
    // but quotes counts as empty and stays without them.
    EXPECT_EQ(WithOuterQuotes("\"Bob"), "\"Bob\"");
    EXPECT_EQ(WithOuterQuotes("\"Bob\""), "\"Bob\"");
    EXPECT_EQ(WithOuterQuotes(""), "");
    EXPECT_EQ(WithOuterQuotes("\""), "");
    EXPECT_EQ(WithOuterQuotes("\"\""), "");
}

TEST(OptionsRules, TypedTextsASettingCanTake) {
    EXPECT_TRUE(FitsPathSetting("C:\\Program Files\\pgp & co\\pubring.pgp"));
    EXPECT_FALSE(FitsPathSetting("C:\\pgp\"\\pubring.pgp"));
    // A line end inside a value would start a new line of its own in a settings file.
    EXPECT_FALSE(FitsPathSetting("C:\\pgp\r\nSecRing=x"));

    // The folder is held to a stricter rule than a path setting: characters with a meaning to the
    // command interpreter are refused, "&" among them, while blanks are accepted.
    EXPECT_TRUE(FitsPgpFolder("C:\\PGP 2.6\\"));
    for (const char* bad : {"C:\\pgp&calc\\", "C:\\%PATH%\\", "C:\\a|b", "C:\\a>b", "C:\\a<b", "C:\\a^b", "C:\\\"x"})
        EXPECT_FALSE(FitsPgpFolder(bad)) << bad;

    // The value is a bare host name or address; a port, a path, blanks or non-ASCII letters make
    // it invalid.
    for (const char* good : {"keys.example.net", "10.0.0.1", "my-server"}) EXPECT_TRUE(IsKeyServerHost(good)) << good;
    for (const char* bad : {"", "key server", "host\r\nX: y", "host/path", "host:80", "h\xe9st"})
        EXPECT_FALSE(IsKeyServerHost(bad)) << bad;

    // The flag tells whether the command takes a search text. With it one "%s" may appear and no
    // other "%"; without it even that one is refused.
    EXPECT_TRUE(FitsKeyServerCommand("/pks/lookup?op=get&exact=on&search=%s", true));
    EXPECT_TRUE(FitsKeyServerCommand("/pks/add", false));
    EXPECT_TRUE(FitsKeyServerCommand("", true));
    for (const char* bad : {"/a b", "/a\r\nHost: x", "/%s%s", "/%n", "/%", "/a\"b"})
        EXPECT_FALSE(FitsKeyServerCommand(bad, true)) << bad;
    EXPECT_FALSE(FitsKeyServerCommand("/add?%s", false));
}

TEST(NumberText, WholeNumbers) {
    struct Case {
        const char* text;
        bool ok;
        long long value;
    } cases[] = {
        {"65", true, 65}, {" 10 ", true, 10}, {"+90", true, 90}, {"-5", true, -5}, {"0", true, 0},
        {"", false, 0}, {"abc", false, 0}, {"9x", false, 0}, {"1 2", false, 0}, {"-", false, 0},
        {"99999999999999999999", false, 0}, {"4294967296", true, 4294967296LL},
    };
    for (const Case& c : cases) {
        // Blanks around the number and a sign are accepted, but the whole text must be used up.
        // The range is wider than 32 bits, as 4294967296 shows, and 20 nines overflow it and fail.
        long long value = -1;
        EXPECT_EQ(ParseWholeNumber(c.text, value), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(NumberRangeMessage(10, 90), "Please enter an integer between 10 and 90.");
}

}  // namespace
