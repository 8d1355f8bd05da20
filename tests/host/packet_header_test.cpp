// The one reader of packet headers that the rings, the drop and clipboard kinds, the message's
// keys and the adapter's engine choice share: both formats, every length form, and the bytes
// that end inside a header.
#include <gtest/gtest.h>

#include <string>

#include "common/packet_header.h"

namespace {

struct Case {
    const char* what;
    // Built with an explicit size in the table, because several headers contain zero bytes at
    // which a plain C string would end.
    std::string bytes;
    bool ok;
    int tag;
    bool newFormat;
    // Counts the tag byte and the length bytes together: 2 for a one-byte length, 6 for the new
    // five-byte form, and 1 for an indeterminate length, which has no length bytes.
    size_t headerLength;
    // For a partial length this is the first piece alone. For an indeterminate one it is 0, and
    // the flag tells it apart from an empty packet.
    uint64_t length;
    bool partial;
    bool indeterminate;
};

// The new two-byte form is (first - 192) * 256 + second + 192, so C0 00 gives 192 and DF FF gives
// 31 * 256 + 255 + 192 = 8383. A partial piece is a power of two from the low five bits: E0 is 1
// and FE is 2 to the 30th.
TEST(PacketHeader, EveryLengthFormOfBothFormats) {
    const Case cases[] = {
        {"old, one-byte length", std::string("\xB4\x05", 2), true, 13, false, 2, 5, false, false},
        {"old, two-byte length", std::string("\x99\x01\x0D", 3), true, 6, false, 3, 269, false, false},
        {"old, four-byte length", std::string("\x8A\xFF\xFF\xFF\xFE", 5), true, 2, false, 5, 0xFFFFFFFEu, false, false},
        {"old, indeterminate length", std::string("\xA3\x01", 2), true, 8, false, 1, 0, false, true},
        {"old, indeterminate, nothing after", std::string("\xA3", 1), true, 8, false, 1, 0, false, true},
        {"old, ends in the one-byte length", std::string("\xB4", 1), false, 0, false, 0, 0, false, false},
        {"old, ends in the two-byte length", std::string("\x99\x01", 2), false, 0, false, 0, 0, false, false},
        {"old, ends in the four-byte length", std::string("\x8A\x00\x00\x01", 4), false, 0, false, 0, 0, false, false},
        {"new, one-byte length", std::string("\xCD\xBF", 2), true, 13, true, 2, 191, false, false},
        {"new, smallest two-byte length", std::string("\xC2\xC0\x00", 3), true, 2, true, 3, 192, false, false},
        {"new, largest two-byte length", std::string("\xC2\xDF\xFF", 3), true, 2, true, 3, 8383, false, false},
        {"new, five-byte length", std::string("\xC6\xFF\x00\x01\x00\x00", 6), true, 6, true, 6, 65536, false, false},
        {"new, smallest partial piece", std::string("\xCB\xE0", 2), true, 11, true, 2, 1, true, false},
        {"new, largest partial piece", std::string("\xD2\xFE", 2), true, 18, true, 2, uint64_t(1) << 30, true, false},
        {"new, tag above 15", std::string("\xE3\x00", 2), true, 35, true, 2, 0, false, false},
        {"new, no length", std::string("\xC6", 1), false, 0, false, 0, 0, false, false},
        {"new, ends in the two-byte length", std::string("\xC2\xC0", 2), false, 0, false, 0, 0, false, false},
        {"new, ends in the five-byte length", std::string("\xC6\xFF\x00\x01\x00", 5), false, 0, false, 0, 0, false, false},
        {"no tag bit", std::string("\x3F\x05", 2), false, 0, false, 0, 0, false, false},
        {"nothing", std::string(), false, 0, false, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PacketHeader h;
        // Only the header has to be present. Most of the accepted cases have no body behind them,
        // so the caller must compare the length with the data it holds.
        ASSERT_EQ(ParsePacketHeader(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), h), c.ok);
        // After a refusal the header's fields have no promised values, so they aren't looked at.
        if (!c.ok) continue;
        EXPECT_EQ(h.tag, c.tag);
        EXPECT_EQ(h.newFormat, c.newFormat);
        EXPECT_EQ(h.headerLength, c.headerLength);
        EXPECT_EQ(h.length, c.length);
        EXPECT_EQ(h.partial, c.partial);
        EXPECT_EQ(h.indeterminate, c.indeterminate);
    }
}

TEST(PacketHeader, TheLengthsAfterAPartialPieceAreReadAlone) {
    uint64_t length = 0;
    size_t used = 0;
    bool partial = false;
    // Three lengths in a row without tag bytes: E2 is a partial piece of 1 << 2 = 4 bytes, C1 05
    // is 1 * 256 + 5 + 192 = 453, and FF with four bytes after it is 7.
    const unsigned char more[] = {0xE2, 0xC1, 0x05, 0xFF, 0x00, 0x00, 0x00, 0x07};
    ASSERT_TRUE(ParseNewFormatLength(more, 1, length, used, partial));
    EXPECT_TRUE(partial);
    EXPECT_EQ(length, 4u);
    ASSERT_TRUE(ParseNewFormatLength(more + 1, 2, length, used, partial));
    EXPECT_FALSE(partial);
    EXPECT_EQ(used, 2u);
    EXPECT_EQ(length, 453u);
    ASSERT_TRUE(ParseNewFormatLength(more + 3, 5, length, used, partial));
    EXPECT_EQ(used, 5u);
    EXPECT_EQ(length, 7u);
    // One byte short of the five-byte form must fail, and so must no bytes at all, instead of
    // reading past the given size.
    EXPECT_FALSE(ParseNewFormatLength(more + 3, 4, length, used, partial));
    EXPECT_FALSE(ParseNewFormatLength(more, 0, length, used, partial));
}

}  // namespace
