// What today's programs write, recognised on the clipboard and in dropped ".gpg" files.
#include <gtest/gtest.h>

#include <string>

#include "app/dropped_file.h"
#include "app/first_packet.h"
#include "gpg_home.h"
#include "text/armor_recognition.h"

namespace {

std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += char(b);
    return s;
}

const char kPrivateBlock[] =
    "-----BEGIN PGP PRIVATE KEY BLOCK-----\n\nlFgEZ\n=abcd\n-----END PGP PRIVATE KEY BLOCK-----\n";
const char kPublicBlock[] = "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmDMEZ\n-----END PGP PUBLIC KEY BLOCK-----\n";

TEST(TodaysClipboard, PrivateKeyBlocksAreKeysWithTheirSecretTold) {
    struct Case {
        const char* name;
        std::string text;
        bool ignoreKeys, keys, secret;
        std::string block;
    } cases[] = {
        {"private block", kPrivateBlock, false, true, true, kPrivateBlock},
        {"private block, keys ignored", kPrivateBlock, true, false, false, ""},
        {"private block without its end", std::string(kPrivateBlock).substr(0, 50), false, false, false, ""},
        {"public block first", std::string(kPublicBlock) + kPrivateBlock, false, true, false, kPublicBlock},
        {"private block first", std::string("x\n") + kPrivateBlock + "tail\n" + kPublicBlock, false, true, true,
         kPrivateBlock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardClassification got = ClassifyClipboardText(c.text, c.ignoreKeys, false);
        EXPECT_EQ(got.kind, ClipPlain);
        EXPECT_EQ(got.keysOnClipboard, c.keys);
        EXPECT_EQ(got.secretKeys, c.secret);
        if (!c.block.empty()) {
            bool secret = !c.secret;
            EXPECT_EQ(FirstKeyBlock(c.text, &secret), c.block);
            EXPECT_EQ(secret, c.secret);
        }
    }
}

// A key pair exported as its public block and then its private one is added whole.
TEST(TodaysClipboard, APrivateBlockAfterThePublicOneIsAddedToo) {
    const std::string pub = kPublicBlock, priv = kPrivateBlock;
    const std::string crlfPub = "-----BEGIN PGP PUBLIC KEY BLOCK-----\r\n\r\nmDMEZ\r\n-----END PGP PUBLIC KEY BLOCK-----\r\n";
    struct Case {
        const char* name;
        std::string text, blocks;
        bool secret;
    } cases[] = {
        {"public block alone", "my key:\n" + pub + "bye\n", pub, false},
        {"public, then private", "x\n" + pub + "y\n" + priv + "z\n", pub + priv, true},
        {"public, then private, CR LF", crlfPub + priv, crlfPub + priv, true},
        {"private, then public: the private one", priv + pub, priv, true},
        {"public, then a private block without its end", pub + priv.substr(0, 50), pub, false},
        {"a second public block is not added", pub + pub, pub, false},
    };
    for (const Case& c : cases) {
        bool secret = !c.secret;
        EXPECT_EQ(KeyBlocksToAdd(c.text, &secret), c.blocks) << c.name;
        EXPECT_EQ(secret, c.secret) << c.name;
    }
}

TEST(TodaysDrops, GpgFilesGoByTheirFirstPacket) {
    EXPECT_EQ(DropActionFor("C:\\mail\\letter.gpg"), DropAction::ByFirstPacket);
    EXPECT_EQ(DropActionFor("C:\\mail\\KEYS.GPG"), DropAction::ByFirstPacket);
    const std::string marker = Bytes({0xA8, 3}) + "PGP";
    struct Case {
        const char* name;
        std::string head;
        FileStart start;
    } cases[] = {
        {"session key, old format", Bytes({0x84, 0x5E, 3}), FileStart::Message},
        {"session key, new format", Bytes({0xC1, 0x5E, 3}), FileStart::Message},
        {"conventional session key", Bytes({0xC3, 0x0D, 4}), FileStart::Message},
        {"one-pass signature", Bytes({0x90, 0x0D, 3}), FileStart::Message},
        {"signature (detached, or PGP 2.6's signed message)", Bytes({0x89, 0x01, 0x15}), FileStart::Message},
        {"compressed", Bytes({0xA3, 0x01}), FileStart::Message},
        {"integrity-protected data in pieces", Bytes({0xD2, 0xE9}), FileStart::Message},
        {"literal data", Bytes({0xCB, 0x05}) + "b\0x", FileStart::Message},
        {"public key", Bytes({0x98, 0x33, 4}), FileStart::PublicKey},
        {"public key, new format", Bytes({0xC6, 0x33, 4}), FileStart::PublicKey},
        {"secret key", Bytes({0x95, 0x01, 0x58, 4}), FileStart::SecretKey},
        {"marker, then a message", marker + Bytes({0x84, 0x5E}), FileStart::Message},
        {"marker, then a key", marker + Bytes({0xC6, 0x33}), FileStart::PublicKey},
        {"markers without end", marker + marker + marker + marker + marker + Bytes({0x98, 1}), FileStart::Neither},
        {"marker cut short", Bytes({0xA8, 0x60}) + "P", FileStart::Neither},
        {"user ID first", Bytes({0xB4, 0x01}) + "x", FileStart::Neither},
        {"subkey first", Bytes({0xB9, 0x01, 0x0D}), FileStart::Neither},
        {"header cut short", Bytes({0xC6, 0xC5}), FileStart::Neither},
        {"empty", "", FileStart::Neither},
        {"plain text", "Dear Bob,\nhello.\n", FileStart::Neither},
        {"armored message", "-----BEGIN PGP MESSAGE-----\n\nhQ", FileStart::Message},
        {"armored clear signature", "\r\n-----BEGIN PGP SIGNED MESSAGE-----\r\nHash: SHA256\r\n", FileStart::Message},
        {"armored public key", kPublicBlock, FileStart::PublicKey},
        {"armored private key", kPrivateBlock, FileStart::SecretKey},
        {"armor named inside a sentence", "see -----BEGIN PGP PUBLIC KEY BLOCK----- here", FileStart::Neither},
        {"unknown armor", "-----BEGIN PGP NONSENSE-----\n", FileStart::Neither},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(int(ClassifyFileStart(c.head)), int(c.start));
    }
}

// What gpg 2.2 itself writes: every message kind is a message, its key exports keys, and its
// clear signature with a "Hash:" header is one on the clipboard.
TEST(TodaysDrops, FilesWrittenByGpg) {
    GpgHome home;
    if (!home.ok) GTEST_SKIP() << "/usr/bin/gpg not found";
    ASSERT_TRUE(home.Gpg("--quick-gen-key 'Eddie <ed@example.org>' ed25519 sign 0"));
    std::string fp = home.Fingerprints().at(0).substr(2);
    ASSERT_TRUE(home.Gpg("--quick-add-key " + fp + " cv25519 encr 0"));
    const std::string d = home.dir + "/";
    std::ofstream(d + "plain.txt") << "Hello, Bob.\n";
    struct Made {
        const char* args;
        const char* file;
        FileStart start;
    } made[] = {
        {"-r ed@example.org --encrypt", "enc.gpg", FileStart::Message},
        {"-r ed@example.org --sign --encrypt", "signenc.gpg", FileStart::Message},
        {"--sign", "signed.gpg", FileStart::Message},
        {"--detach-sign", "detached.gpg", FileStart::Message},
        {"--passphrase conventional --symmetric", "sym.gpg", FileStart::Message},
        {"--armor -r ed@example.org --encrypt", "enc.asc.gpg", FileStart::Message},
        {"--clearsign", "clear.gpg", FileStart::Message},
    };
    for (const Made& m : made) {
        SCOPED_TRACE(m.file);
        ASSERT_TRUE(home.Gpg(std::string(m.args) + " --output '" + d + m.file + "' '" + d + "plain.txt'"));
        EXPECT_EQ(int(ClassifyFileStart(Slurp(d + m.file).substr(0, kFileStartBytes))), int(m.start));
    }
    ASSERT_TRUE(home.Gpg("--export --output '" + d + "pub.gpg'"));
    ASSERT_TRUE(home.Gpg("--export-secret-keys --output '" + d + "sec.gpg'"));
    ASSERT_TRUE(home.Gpg("--armor --export-secret-keys --output '" + d + "sec.asc'"));
    EXPECT_EQ(int(ClassifyFileStart(Slurp(d + "pub.gpg"))), int(FileStart::PublicKey));
    EXPECT_EQ(int(ClassifyFileStart(Slurp(d + "sec.gpg"))), int(FileStart::SecretKey));
    EXPECT_EQ(int(ClassifyFileStart(Slurp(d + "sec.asc"))), int(FileStart::SecretKey));

    std::string clear = Slurp(d + "clear.gpg");
    ASSERT_NE(clear.find("\nHash: SHA"), std::string::npos);
    EXPECT_EQ(ClassifyClipboardText(clear, false, false).kind, ClipSigned);
    ClipboardClassification secret = ClassifyClipboardText("Here is my key:\n" + Slurp(d + "sec.asc"), false, false);
    EXPECT_TRUE(secret.keysOnClipboard);
    EXPECT_TRUE(secret.secretKeys);
}

}  // namespace
