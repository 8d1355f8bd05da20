/*
 * Checks the wrapping and quoting of message texts. ReferenceWrap spells out the wrapping rules
 * and serves as a second opinion: the table compares it with hand-written results, and random
 * texts compare WrapText with it. A later test wraps a text with an armored block and then calls
 * CleanMarkerLines, in that order, since wrapping puts a blank before a line that starts with a
 * dash. QuoteText has a table of its own. WrapText, CleanMarkerLines and QuoteText change the
 * string they are given.
 */
#include "text/armor_recognition.h"
#include "text/quote_text.h"
#include "test_armor.h"
#include "text/word_wrap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <random>
#include <vector>

namespace {

// The wrapping rules written out step by step, the slow way: cut at the last blank until the
// line fits, carrying the pieces over. WrapText must give exactly this.
std::string ReferenceWrap(const std::string& text, int column)
{
    if (column <= 0 || text.empty() || text.size() <= static_cast<std::size_t>(column - 1))
        return text;
    const std::size_t limit = static_cast<std::size_t>(column - 1);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t crlf; (crlf = text.find("\r\n", start)) != std::string::npos;
         start = crlf + 2)
        lines.push_back(text.substr(start, crlf - start));
    // Text behind the last CR LF is a line too; a text that ends in CR LF gets no empty line
    // added.
    if (start < text.size())
        lines.push_back(text.substr(start));

    std::string out;
    for (std::string line : lines) {
        char quote = 0;
        if (!line.empty() && std::strchr(">:|", line[0])) {
            quote = line[0];
            if (line.size() > 1 && line[1] == ' ')
                line.erase(1, 1);
        }
        if (line.empty()) {
            out += "\r\n";
        } else if (line.size() <= limit && line[0] != '-') {
            out += line + "\r\n";
        } else if (line[0] == '-' && line.size() < limit) {
            // The added blank needs room, hence less than the limit. A dash line of exactly the
            // limit goes to the breaking below: at column 10, -abcdefgh becomes 10 characters with
            // the blank and splits into -abcdefg with its blank, and h.
            out += " " + line + "\r\n";
        } else {
            std::string carry;
            for (;;) {
                if (line[0] == '-')
                    line = " " + line;
                while (line.size() > limit) {
                    // The search covers the whole line and not just the part that fits, so words
                    // come off the end one by one until the rest fits.
                    const std::size_t blank = line.rfind(' ');
                    std::string piece;
                    // A blank at position 0 is no use as a cut, since it would leave an empty
                    // line; then the line is cut hard at the limit.
                    if (blank != std::string::npos && blank != 0) {
                        piece = line.substr(blank + 1);
                        line.erase(blank);
                    } else {
                        piece = line.substr(limit);
                        line.erase(limit);
                    }
                    // Pieces come off last first, so each goes in front of the carry. A trailing
                    // blank yields an empty piece, and with the carry still empty it leaves no
                    // trace.
                    carry = carry.empty() ? piece : piece + " " + carry;
                }
                out += line + "\r\n";
                if (carry.empty())
                    break;
                // The rest gets the quote mark again and goes through the same rules. At column
                // 12, >the quick brown fox jumps over keeps >the quick, and >brown fox jumps over
                // is the next line to be cut.
                line = (quote ? std::string(1, quote) : std::string()) + carry;
                carry.clear();
            }
        }
    }
    return out;
}

struct WrapCase {
    const char* name;
    std::string in;
    int column;
    std::string out;
};

TEST(WrapText, Table)
{
    const WrapCase cases[] = {
        {"six words at column 10", "aaaa bbbb cccc dddd eeee ffff", 10,
         "aaaa bbbb\r\ncccc dddd\r\neeee ffff\r\n"},
        {"25 letters cut hard", "abcdefghijklmnopqrstuvwxy", 10,
         "abcdefghi\r\njklmnopqr\r\nstuvwxy\r\n"},
        {"short dash line gets a blank", "-abc\r\nshort\r\n", 10, " -abc\r\nshort\r\n"},
        {"dash line of exactly the limit", "-abcdefgh\r\n", 10, " -abcdefg\r\nh\r\n"},
        {"quoted line, blank after the mark goes", "> the quick brown fox jumps over", 12,
         ">the quick\r\n>brown fox\r\n>jumps over\r\n"},
        {"short quoted lines lose the blank too", "> ab\r\n: cd\r\n| ef\r\n", 10,
         ">ab\r\n:cd\r\n|ef\r\n"},
        {"double quote mark continues with one", ">>aaa bbb ccc", 9, ">>aaa\r\n>bbb ccc\r\n"},
        {"empty lines and last line without CR LF", "aaaa bbbb cccc\r\n\r\n\r\nx", 10,
         "aaaa bbbb\r\ncccc\r\n\r\n\r\nx\r\n"},
        {"text shorter than the column is untouched", "-ab", 10, "-ab"},
        {"text of exactly the limit is untouched", "> abcdefg", 10, "> abcdefg"},
        {"indentation alone when the first word does not fit", "   abcdefghijkl", 10,
         "  \r\nabcdefghi\r\njkl\r\n"},
        {"continuation starting with a dash", "aaaa -bbbbb", 8, "aaaa\r\n -bbbbb\r\n"},
        {"trailing blanks of a broken line vanish", "aaa bbb ccc   ", 8, "aaa bbb\r\nccc\r\n"},
        {"trailing blank kept when it is the cut", "aaaa  ", 6, "aaaa \r\n"},
        {"double blanks carried as they are", "aaaa  bbbb", 6, "aaaa \r\nbbbb\r\n"},
        {"tab is no blank", "aaaa\tbbbb", 6, "aaaa\t\r\nbbbb\r\n"},
        {"lone LF and CR are characters", "ab\ncd ef\rgh", 7, "ab\ncd\r\nef\rgh\r\n"},
        {"words never joined across lines", "aaaa\r\nbbbb\r\ncccc dddd", 10,
         "aaaa\r\nbbbb\r\ncccc dddd\r\n"},
        {"armor marker line gets its blank", "-----BEGIN PGP MESSAGE-----\r\nhIwD\r\n", 30,
         " -----BEGIN PGP MESSAGE-----\r\nhIwD\r\n"},
        {"column 0 leaves the text", "aaaa bbbb cccc", 0, "aaaa bbbb cccc"},
        {"negative column leaves the text", "aaaa bbbb cccc", -5, "aaaa bbbb cccc"},
        // A limit below 2 leaves no room after a quote mark or the blank before a dash, so
        // breaking would never end; such columns do not wrap.
        {"column 1 leaves the text", "abc\r\n", 1, "abc\r\n"},
        {"column 2 leaves the text", "> ab\r\n-cd", 2, "> ab\r\n-cd"},
        {"column 3 is the smallest that wraps", "> ab\r\n-cd", 3,
         ">a\r\n>b\r\n -\r\ncd\r\n"},
    };
    for (const WrapCase& c : cases) {
        std::string text = c.in;
        WrapText(text, c.column);
        EXPECT_EQ(text, c.out) << c.name;
        // ReferenceWrap has no guard for columns 1 and 2. At column 2 a quoted line would get its
        // mark back each round and never grow shorter, so it is not called there.
        if (c.column >= kMinWrapColumn)
            EXPECT_EQ(ReferenceWrap(c.in, c.column), c.out) << c.name << " (reference)";
    }
}

TEST(WrapText, MatchesStepByStepRulesOnRandomText)
{
    std::mt19937 rng(20261223);
    const char alphabet[] = "aaaaabbbcc      -->:|\r\n\t";
    std::uniform_int_distribution<int> pick(0, sizeof alphabet - 2);
    std::uniform_int_distribution<int> length(0, 90);
    std::uniform_int_distribution<int> columns(kMinWrapColumn, 24);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int n = length(rng);
        for (int i = 0; i < n; ++i) {
            // CR LF is put in as a pair, because single draws from the alphabet seldom bring the
            // two together.
            if (pick(rng) % 9 == 0)
                text += "\r\n";
            else
                text += alphabet[pick(rng)];
        }
        const int column = columns(rng);
        std::string wrapped = text;
        WrapText(wrapped, column);
        ASSERT_EQ(wrapped, ReferenceWrap(text, column))
            << "column " << column << " text [" << text << "]";
    }
}

TEST(WrapText, AsksFirstOnlyForLongTextsItWouldWrap)
{
    // A text of exactly kWrapConfirmSize does not ask; one more character does, unless the column
    // would leave the text as it is anyway.
    const std::string atLimit(kWrapConfirmSize, 'a');
    const std::string above(kWrapConfirmSize + 1, 'a');
    EXPECT_FALSE(WrapNeedsConfirmation(atLimit, 65));
    EXPECT_TRUE(WrapNeedsConfirmation(above, 65));
    EXPECT_FALSE(WrapNeedsConfirmation(above, 0));
    EXPECT_FALSE(WrapNeedsConfirmation(above, 2));
    EXPECT_FALSE(WrapNeedsConfirmation(above, 60000)); // shorter than the column
    EXPECT_STREQ(kWrapConfirmQuestion,
                 "Word wrapping will be a lengthy\nprocess. Are you sure you want\nto word wrap "
                 "this text?");
}

// What the clipboard procedures do before encrypting or signing: wrap, then put the marker
// lines back. An armored message (lines of 64, a CRC line) must come through unchanged.
TEST(WrapText, ArmorBlockSurvivesWrapAndMarkerCleanUp)
{
    std::string packets = "\x85\x01\x0c\x03";
    // 37 is odd, so the low byte passes through all 256 values before it repeats, and the armor is
    // made from every byte value.
    for (int i = 0; i < 300; ++i)
        packets += static_cast<char>(i * 37);
    const std::string armored = TestArmor(packets, "PGP MESSAGE");
    const std::string message = "Hi Alice,\r\n-- see below\r\n\r\n" + armored;
    // Column 65 allows 64 characters, just enough for a full armor line; one column less would
    // break it.
    for (int column : {65, 75}) {
        std::string text = message;
        WrapText(text, column);
        EXPECT_NE(text.find(" -----BEGIN PGP MESSAGE"), std::string::npos);
        // Only the marker lines lose the blank again; the line with two dashes keeps it, as the
        // expected text shows.
        CleanMarkerLines(text);
        EXPECT_EQ(text, "Hi Alice,\r\n -- see below\r\n\r\n" + armored) << column;
    }
}

struct QuoteCase {
    const char* name;
    std::string in;
    std::string mark;
    std::string out;
};

TEST(QuoteText, Table)
{
    // The mark goes to the start and behind each CR LF, even the last one, so an empty text gives
    // the mark alone.
    const QuoteCase cases[] = {
        {"two lines end with a lone mark", "one\r\ntwo\r\n", "|", "|one\r\n|two\r\n|"},
        {"last line without CR LF", "one\r\ntwo", ">", ">one\r\n>two"},
        {"empty text", "", ">", ">"},
        {"empty lines are quoted", "\r\n\r\n", ":", ":\r\n:\r\n:"},
        {"lone LF does not start a line", "a\nb\r\n", ">", ">a\nb\r\n>"},
        {"a mark of several characters", "a\r\n", "> ", "> a\r\n> "},
    };
    for (const QuoteCase& c : cases) {
        std::string text = c.in;
        QuoteText(text, c.mark);
        EXPECT_EQ(text, c.out) << c.name;
    }
}

} // namespace
