/*
 * Checks how a held clipboard text is recognised later, so that a text the user copied since is
 * not taken for it. Hold stores the text with the clipboard's change count, IsStillOurs compares
 * both with the current state, and Forget ends the hold.
 */
#include <gtest/gtest.h>

#include "app/clipboard_hold.h"

namespace {

TEST(ClipboardHold, OnlyTheSameChangeWithTheSameTextIsOurs) {
    struct Case {
        const char* current;
        uint32_t heldSequence, sequence;
        bool ours;
    } cases[] = {
        {"secret text\r\n", 7, 7, true},
        {"secret text\r\n", 7, 9, false},   // copied again by the user: the user's own now
        {"secret text", 7, 7, false},       // any difference, even a line end
        {"", 7, 7, false},
        {"secret text\r\n", 0, 12, true},   // no change count: the text alone decides
        {"other text", 0, 12, false},
    };
    for (const Case& c : cases) {
        ClipboardHold hold;
        hold.Hold("secret text\r\n", c.heldSequence);
        EXPECT_EQ(hold.IsStillOurs(c.current, c.sequence), c.ours) << c.current << " " << c.sequence;
    }
}

TEST(ClipboardHold, NothingHeldOrForgottenIsNeverOurs) {
    ClipboardHold hold;
    EXPECT_FALSE(hold.Held());
    // Empty text and count 0 could equal the fields of a fresh object, so being held has to be a
    // state of its own.
    EXPECT_FALSE(hold.IsStillOurs("", 0));
    hold.Hold("", 3);
    EXPECT_TRUE(hold.IsStillOurs("", 3)) << "an empty decrypted text is held too";
    hold.Hold("first", 3);
    hold.Hold("second", 4);
    EXPECT_FALSE(hold.IsStillOurs("first", 3)) << "a new hold replaces the old one";
    EXPECT_TRUE(hold.IsStillOurs("second", 4));
    hold.Forget();
    EXPECT_FALSE(hold.Held());
    EXPECT_FALSE(hold.IsStillOurs("second", 4));
}

}  // namespace
