// The registry wrapper against Wine's real registry (the test prefix is private).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "common/win32/registry_key.h"

namespace {

// Exercises CRegistryKey on one scratch key under HKEY_CURRENT_USER, which the fixture deletes
// before and after each test, so a test starts without the key and creates it itself. Reads are
// checked twice, by the returned flag and by the value handed back, which is the caller's default
// when a string or DWORD read fails. Data the wrapper's writers would not produce is stored with
// the plain registry call on the wrapper's open handle.
const char kScratch[] = "Software\\CorvaneRegistryKeyTest";

class RegistryKey : public ::testing::Test {
protected:
    // The result is ignored, because the key is normally absent here and the delete then returns
    // false.
    void SetUp() override { CRegistryKey::DeleteKeyTree(HKEY_CURRENT_USER, kScratch); }
    void TearDown() override { CRegistryKey::DeleteKeyTree(HKEY_CURRENT_USER, kScratch); }

    // Asks the registry directly, so the result of DeleteKeyTree is not judged by the class under
    // test. RegOpenKeyExA never creates a key.
    static bool Exists(const std::string& path) {
        HKEY key = nullptr;
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        ::RegCloseKey(key);
        return true;
    }

    // ASSERT_EQ needs a function that returns void. A failure here leaves only this helper, and
    // the calling test goes on.
    static void RawValue(CRegistryKey& key, const char* name, DWORD type, const void* data, DWORD size) {
        ASSERT_EQ(::RegSetValueExA(key.Handle(), name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    }
};

TEST_F(RegistryKey, OpenCreatesOnlyWhenAsked) {
    CRegistryKey key;
    EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, kScratch, false));
    EXPECT_FALSE(key.IsOpen());
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kScratch, true));
    key.Close();
    key.Close();   // twice is harmless
    EXPECT_FALSE(key.IsOpen());
    EXPECT_TRUE(key.Open(HKEY_CURRENT_USER, kScratch, false));

    char keyClass[64] = {};
    DWORD classLength = sizeof keyClass;
    ASSERT_EQ(::RegQueryInfoKeyA(key.Handle(), keyClass, &classLength, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // A key gets its class name when it is created, so this comes from the earlier creating open
    // and is read through the later plain one.
    EXPECT_STREQ(keyClass, "Application Data");
}

TEST_F(RegistryKey, ValuesRoundTripAndFallBack) {
    CRegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kScratch, true));
    EXPECT_TRUE(key.WriteString("Text", "c:\\pgp\\"));
    EXPECT_TRUE(key.WriteString("Empty", ""));
    // This is -10 as 32 bits, 0x100000000 - 10; the cast further down shows that negative numbers
    // survive the round trip.
    EXPECT_TRUE(key.WriteDword("Number", 0xFFFFFFF6u));
    // The zeros inside would cut the data short if it were handled as text.
    const unsigned char bytes[5] = {1, 0, 2, 0, 3};
    EXPECT_TRUE(key.WriteBinary("Bytes", bytes, sizeof bytes));

    std::string text;
    EXPECT_TRUE(key.ReadString("Text", text, "x"));
    EXPECT_EQ(text, "c:\\pgp\\");
    EXPECT_EQ(key.ValueSize("Text"), 8u);   // with its terminating zero
    // A stored empty string counts as found, so the default is not used.
    EXPECT_TRUE(key.ReadString("Empty", text, "x"));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(key.ReadString("Missing", text, "fallback"));
    EXPECT_EQ(text, "fallback");

    DWORD number = 0;
    EXPECT_TRUE(key.ReadDword("Number", number, 7));
    EXPECT_EQ(static_cast<int>(number), -10);
    EXPECT_FALSE(key.ReadDword("Missing", number, 7));
    EXPECT_EQ(number, 7u);

    unsigned char buffer[8] = {};
    DWORD length = 0;
    EXPECT_TRUE(key.ReadBinary("Bytes", buffer, sizeof buffer, &length));
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(buffer[4], 3);
    EXPECT_FALSE(key.ReadBinary("Bytes", buffer, 4)) << "does not fit";
    EXPECT_FALSE(key.ReadBinary("Text", buffer, sizeof buffer)) << "not REG_BINARY";
    EXPECT_FALSE(key.ReadBinary("Missing", buffer, sizeof buffer));
    EXPECT_EQ(key.ValueSize("Bytes"), 5u);
    EXPECT_EQ(key.ValueSize("Missing"), 0u);

    EXPECT_TRUE(key.DeleteValue("Text"));
    EXPECT_FALSE(key.DeleteValue("Text"));
    EXPECT_EQ(key.ValueSize("Text"), 0u);
}

TEST_F(RegistryKey, ReadDwordRefusesOtherSizesAndText) {
    CRegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kScratch, true));
    const unsigned char two[2] = {1, 2};
    const unsigned char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const unsigned char four[4] = {0x10, 0, 0, 0};
    RawValue(key, "Two", REG_BINARY, two, sizeof two);
    RawValue(key, "Eight", REG_QWORD, eight, sizeof eight);
    RawValue(key, "Four", REG_BINARY, four, sizeof four);
    // With its zero this is four bytes, the size of a DWORD, so only the type can get it refused.
    RawValue(key, "Abc", REG_SZ, "abc", 4);

    DWORD number = 0;
    // Each read has a different default, so a number left over from the read before cannot pass
    // for it.
    EXPECT_FALSE(key.ReadDword("Two", number, 42));
    EXPECT_EQ(number, 42u);
    EXPECT_FALSE(key.ReadDword("Eight", number, 43));
    EXPECT_EQ(number, 43u);
    EXPECT_FALSE(key.ReadDword("Abc", number, 44));
    EXPECT_EQ(number, 44u);
    // The type need not be REG_DWORD: four binary bytes are accepted and read lowest byte first,
    // so 10 00 00 00 gives 0x10.
    EXPECT_TRUE(key.ReadDword("Four", number, 45));
    EXPECT_EQ(number, 0x10u);
}

TEST_F(RegistryKey, ReadStringTakesAnyTypeUpToItsFirstZero) {
    CRegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kScratch, true));
    ASSERT_TRUE(key.WriteDword("Number", 0x00434241u));   // "ABC", then a zero byte
    // The first byte is already zero, so the read succeeds with an empty string instead of the
    // default.
    ASSERT_TRUE(key.WriteDword("Zero", 0));
    // Stored without a closing zero, so the reader has to end the text by the stored size.
    const char noTerminator[3] = {'x', 'y', 'z'};
    RawValue(key, "Unterminated", REG_SZ, noTerminator, sizeof noTerminator);
    const char embedded[6] = {'a', 'b', 0, 'c', 'd', 0};
    RawValue(key, "Embedded", REG_SZ, embedded, sizeof embedded);

    std::string text;
    EXPECT_TRUE(key.ReadString("Number", text, "x"));
    EXPECT_EQ(text, "ABC");
    EXPECT_TRUE(key.ReadString("Zero", text, "x"));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(key.ReadString("Unterminated", text, "x"));
    EXPECT_EQ(text, "xyz");
    EXPECT_TRUE(key.ReadString("Embedded", text, "x"));
    EXPECT_EQ(text, "ab");
}

TEST_F(RegistryKey, DeleteKeyTreeRemovesThreeLevels) {
    const std::string root = kScratch;
    // Opening with create also makes the keys in between, so these paths give a branch three
    // levels deep, a sibling at the second level and a second branch at the first.
    for (const char* path : {"\\A\\B\\C", "\\A\\B2", "\\D"}) {
        CRegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, root + path, true));
        key.WriteString("v", "x");
    }
    CRegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, root, true));
    EXPECT_FALSE(key.HasNoSubkeys());
    key.Close();
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, root + "\\A\\B\\C", false));
    EXPECT_TRUE(key.HasNoSubkeys());
    key.Close();
    // False does not always mean that there are subkeys: a closed key gives the same answer.
    EXPECT_FALSE(key.HasNoSubkeys()) << "no key open";

    EXPECT_TRUE(CRegistryKey::DeleteKeyTree(HKEY_CURRENT_USER, root));
    EXPECT_FALSE(Exists(root));
    EXPECT_TRUE(Exists("Software")) << "the parent stays";
    EXPECT_FALSE(CRegistryKey::DeleteKeyTree(HKEY_CURRENT_USER, root)) << "already gone";
    EXPECT_FALSE(CRegistryKey::DeleteKeyTree(HKEY_CURRENT_USER, "")) << "never the root itself";
}

TEST_F(RegistryKey, OperationsOnAClosedKeyFail) {
    CRegistryKey key;
    std::string text;
    DWORD number = 0;
    unsigned char buffer[4];
    EXPECT_FALSE(key.WriteString("a", "b"));
    EXPECT_FALSE(key.WriteDword("a", 1));
    // The default is handed out even when no key is open, so a caller has a defined value without
    // testing the result.
    EXPECT_FALSE(key.ReadString("a", text, "d"));
    EXPECT_EQ(text, "d");
    EXPECT_FALSE(key.ReadDword("a", number, 5));
    EXPECT_EQ(number, 5u);
    EXPECT_FALSE(key.ReadBinary("a", buffer, sizeof buffer));
    EXPECT_EQ(key.ValueSize("a"), 0u);
    EXPECT_FALSE(key.DeleteValue("a"));
}

}  // namespace
