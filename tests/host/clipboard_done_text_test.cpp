// The balloon texts of the clipboard procedures and the names of the keys they worked for.
#include "procedures/clipboard_done_text.h"

#include <gtest/gtest.h>

#include "procedures/procedure_code.h"

namespace {

KeyRingEntry Key(const char* userId, const char* keyId) {
    KeyRingEntry e;
    e.userId = userId;
    e.keyId = keyId;
    return e;
}

TEST(ClipboardDoneText, NamesTheKeysAsTheRingHasThem) {
    const std::vector<KeyRingEntry> ring = {Key("Bob Second <bob@example.org>", "0x3C875345"),
                                            Key("Alice Admin <alice@example.org>", "0x40B7B329"),
                                            Key("Carol <carol@example.org>", "0xF78CC57D")};
    EXPECT_EQ(NamesOfKeys("\"0x3C875345\"", ring), "Bob Second");
    EXPECT_EQ(NamesOfKeys("\"0x3C875345\" \"alice\"", ring), "Bob Second and Alice Admin");
    // A group's members come bare; a key named twice is named once; an unknown one by its text.
    EXPECT_EQ(NamesOfKeys("0xF78CC57D 0x3C875345 \"0x3C875345\" \"Zed\"", ring), "Carol, Bob Second and Zed");
    EXPECT_EQ(NamesOfKeys("", ring), "");

    EXPECT_EQ(ClipboardDoneText(PROC_ENCRYPT, "Bob Second"), "Encrypted the clipboard for Bob Second.");
    EXPECT_EQ(ClipboardDoneText(PROC_ENCRYPT, ""), "Encrypted the clipboard with a pass phrase.");
    EXPECT_EQ(ClipboardDoneText(PROC_ENCRYPT_SIGN, "Bob Second"), "Encrypted and signed the clipboard for Bob Second.");
    EXPECT_EQ(ClipboardDoneText(PROC_DECRYPT, ""), "Decrypted the clipboard.");
    EXPECT_EQ(ClipboardDoneText(PROC_SIGN_OR_CHECK, "Alice Admin"), "Signed the clipboard as Alice Admin.");
    EXPECT_EQ(ClipboardDoneText(PROC_KEY_EXTRACT, "Bob Second"), "Copied the key of Bob Second to the clipboard.");
}

}  // namespace
