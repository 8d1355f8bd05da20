// The tests' own sample key rings, built byte by byte at test time in the old packet formats PGP
// 2.6.3 writes: eight public keys (own keys, a revoked, a disabled and an untrusted one, a key with
// three user IDs, signatures by others) and the secret ring of the two own keys, with PGP's trust
// packets, and Oscar's key file in no ring. The moduli are filler ending in the key ID, so a key
// reader sees PGP's key IDs, sizes and dates; nothing here can encrypt, so they serve the PGP
// stand-in and the key windows. Also the console reports PGP prints about these keys.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "test_armor.h"

namespace sample_rings {

// Key IDs and user IDs the tests name.
const char kAliceId[] = "0x40B7B329";
const char kBobId[] = "0x3C875345";
const char kAlice[] = "Alice Admin <alice@example.org>";
const char kAlicePass[] = "alice secret";
const char kBobPass[] = "bob secret";

struct Sig {
    unsigned char type;   // 0x10 key certificate, 0x20 key compromise
    unsigned time;
    unsigned long long signer;
    int signerBits;
    unsigned char trust;  // 0: no trust packet after it (a revocation)
};

struct UserId {
    std::string text;
    unsigned char trust;
    std::vector<Sig> sigs;
};

struct Key {
    unsigned long long id;  // the low 64 bits of the modulus
    int bits;
    unsigned char e;
    unsigned time;
    unsigned char trust;
    std::vector<Sig> revocation;
    std::vector<UserId> userIds;
};

// 2026-12-23, a few seconds apart, as the keys were made.
constexpr unsigned kDay = 0x6B2BA000;
constexpr unsigned long long kAlice64 = 0x465140FD40B7B329ull, kBob64 = 0xA402559E3C875345ull;

inline std::vector<Key> PublicKeys() {
    const unsigned long long heidi = 0x6A42A8CD25E49B99ull, grace = 0x08DF70B0A1960445ull,
                             frank = 0xDE2C0542341669D1ull, eve = 0x6F206B1D3F6A9CDDull,
                             dave = 0x22EA8C2461538389ull, carol = 0xE666134BF78CC57Dull;
    auto byAlice = [](unsigned time) { return Sig{0x10, time, kAlice64, 1024, 0xC7}; };
    return {
        {heidi, 2048, 17, kDay + 0x22, 0x01, {},
         {{"Heidi Large <heidi@example.org>", 0x03, {byAlice(kDay + 0x1A4), {0x10, kDay + 0x22, heidi, 2048, 0xC1}}}}},
        {grace, 512, 17, kDay + 0x17, 0x02, {{0x20, kDay + 0x55, grace, 512, 0}},
         {{"Grace Revoked <grace@example.org>", 0x00, {{0x10, kDay + 0x17, grace, 512, 0x40}}}}},
        {frank, 768, 17, kDay + 0x19, 0x20, {},
         {{"Frank Unknown <frank@example.org>", 0x00, {{0x10, kDay + 0x19, frank, 768, 0x40}}}}},
        {eve, 512, 17, kDay + 0x17, 0x02, {},
         {{"<eve@example.org>", 0x03, {byAlice(kDay + 0x1A4), {0x10, kDay + 0x17, eve, 512, 0xC2}}}}},
        {dave, 1024, 17, kDay + 0x1B, 0x05, {},
         {{"Dave Usually <dave@example.org>", 0x03, {byAlice(kDay + 0x198), {0x10, kDay + 0x1B, dave, 1024, 0xC5}}}}},
        {carol, 768, 17, kDay + 0x18, 0x06, {},
         {{"Carol Always <carol@example.org>", 0x03, {byAlice(kDay + 0x6C), {0x10, kDay + 0x18, carol, 768, 0xC6}}},
          {"<carol@home.example.org>", 0x03, {{0x10, kDay + 0x4B, carol, 768, 0xC6}}},
          {"Carol Work <carol@work.example.org>", 0x03, {{0x10, kDay + 0x4B, carol, 768, 0xC6}}}}},
        {kAlice64, 1024, 19, kDay + 0x3B, 0x87, {}, {{kAlice, 0x03, {byAlice(kDay + 0x3B)}}}},
        {kBob64, 512, 17, kDay + 0x33, 0x87, {},
         {{"Bob Second <bob@example.org>", 0x03, {{0x10, kDay + 0x33, kBob64, 512, 0xC7}}}}},
    };
}

inline Key OscarKey() {
    const unsigned long long oscar = 0x5E0C7A219311AD45ull;
    return {oscar, 512, 17, kDay + 0x40, 0, {},
            {{"Oscar Outsider <oscar@example.org>", 0, {{0x10, kDay + 0x40, oscar, 512, 0}}}}};
}

inline void Put32(std::string& out, unsigned v) {
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
}

// Keys and signatures with a two-byte length, user IDs and trust with one, as PGP writes them.
inline std::string Packet(unsigned char tag, const std::string& body) {
    std::string p;
    if (tag == 12 || tag == 13) {
        p += static_cast<char>(0x80 | (tag << 2));
        p += static_cast<char>(body.size());
    } else {
        p += static_cast<char>(0x81 | (tag << 2));
        p += static_cast<char>(body.size() >> 8);
        p += static_cast<char>(body.size() & 0xFF);
    }
    return p + body;
}

// A number of the given size whose low bytes are the key ID (filler above).
inline std::string Mpi(int bits, unsigned long long low, char filler = '\x55') {
    std::string m;
    m += static_cast<char>(bits >> 8);
    m += static_cast<char>(bits & 0xFF);
    std::string bytes((bits + 7) / 8, filler);
    int top = (bits - 1) % 8;
    bytes[0] = static_cast<char>((1 << top) | (top > 0 ? 1 : 0));
    for (int b = 0; b < 8 && b < static_cast<int>(bytes.size()); ++b)
        bytes[bytes.size() - 1 - b] = static_cast<char>((low >> (8 * b)) & 0xFF);
    return m + bytes;
}

inline std::string KeyBody(const Key& k) {
    std::string body;
    body += '\x03';
    Put32(body, k.time);
    body += std::string(2, '\0');  // validity
    body += '\x01';                // RSA
    body += Mpi(k.bits, k.id);
    body += std::string{0, 5, static_cast<char>(k.e)};
    return body;
}

inline std::string SigPacket(const Sig& s) {
    std::string body = {3, 5, static_cast<char>(s.type)};
    Put32(body, s.time);
    for (int b = 7; b >= 0; --b) body += static_cast<char>((s.signer >> (8 * b)) & 0xFF);
    body += std::string{1, 1, '\x5A', '\x3C'};  // RSA, MD5, the digest's first bytes
    body += Mpi(s.signerBits, 0x1234567890ABCDEFull, '\x33');
    return Packet(2, body);
}

inline std::string TrustPacket(unsigned char trust) { return Packet(12, std::string(1, static_cast<char>(trust))); }

// withTrust: as in a ring; without, as PGP extracts a key.
inline std::string PublicKeyPackets(const Key& k, bool withTrust) {
    std::string out = Packet(6, KeyBody(k));
    if (withTrust) out += TrustPacket(k.trust);
    for (const Sig& s : k.revocation) out += SigPacket(s);
    for (const UserId& u : k.userIds) {
        out += Packet(13, u.text);
        if (withTrust) out += TrustPacket(u.trust);
        for (const Sig& s : u.sigs) {
            out += SigPacket(s);
            if (withTrust && s.trust) out += TrustPacket(s.trust);
        }
    }
    return out;
}

inline std::string SecretKeyPackets(const Key& k) {
    std::string body = KeyBody(k);
    body += '\x01';                 // IDEA
    body += std::string(8, '\x77');  // its IV
    int half = k.bits / 2;
    body += Mpi(k.bits - 6, 0x0102030405060708ull, '\x66');  // d, p, q, u, enciphered
    for (int i = 0; i < 3; ++i) body += Mpi(half, 0x1122334455667788ull, '\x66');
    body += std::string{'\x12', '\x34'};  // checksum
    return Packet(5, body) + Packet(13, k.userIds[0].text);
}

inline std::string PublicRing() {
    std::string ring;
    for (const Key& k : PublicKeys()) ring += PublicKeyPackets(k, true);
    return ring;
}

inline std::string SecretRing() {
    std::string ring;
    for (const Key& k : PublicKeys())
        if (k.trust == 0x87) ring += SecretKeyPackets(k);
    return ring;
}

// Oscar's key as `pgp -kxa` leaves it: the listing line, then the armored key.
inline std::string OscarKeyFile() {
    return "Type Bits/KeyID    Date       User ID\r\npub   512/9311AD45 2026/12/23 Oscar Outsider <oscar@example.org>\r\n\r\n" +
           TestArmor(PublicKeyPackets(OscarKey(), false), "PGP PUBLIC KEY BLOCK");
}

// What PGP 2.6.3 prints (its standard output, CR LF) for these keys and messages from Alice.
inline std::string AliceFingerprintReport() {
    return "\r\nKey ring: 'C:\\PGP\\pubring.pgp', looking for user ID \"0x40B7B329\".\r\n"
           "Type Bits/KeyID    Date       User ID\r\n"
           "pub  1024/40B7B329 2026/12/23 Alice Admin <alice@example.org>\r\n"
           "            Key fingerprint = 08 DC 9D E7 B4 05 6F F3  1B 29 90 BB BF EF C0 5A\r\n"
           "1 matching key found.\r\n";
}

inline std::string AliceSignaturesReport() {
    return "\r\nKey ring: 'C:\\PGP\\pubring.pgp', looking for user ID \"0x40B7B329\".\r\n"
           "Type Bits/KeyID    Date       User ID\r\n"
           "pub  1024/40B7B329 2026/12/23 Alice Admin <alice@example.org>\r\n"
           "sig!      40B7B329 2026/12/23  Alice Admin <alice@example.org>\r\n\r\n";
}

inline std::string GoodSignatureLines() {
    return "Good signature from user \"Alice Admin <alice@example.org>\".\r\n"
           "Signature made 2026/12/23 10:27 GMT using 1024-bit key, key ID 40B7B329\r\n";
}

// Decrypting a message signed by Alice and encrypted to her.
inline std::string SignedMessageDecryptionReport() {
    return "\r\nFile is encrypted.  Secret key is required to read it. \r\n"
           "Key for user ID: Alice Admin <alice@example.org>\r\n"
           "1024-bit key, key ID 40B7B329, created 2026/12/23\r\n"
           "Pass phrase is good.  Just a moment......\r\n"
           "File has signature.  Public key is required to check signature.\r\n.\r\n" +
           GoodSignatureLines() + "\r\nPlaintext filename: m.txt\r\n";
}

// Checking Alice's detached signature data.txt.sig of data.txt.
inline std::string DetachedSignatureReport() {
    return "\r\nFile has signature.  Public key is required to check signature.\r\n\r\n"
           "File 'data.txt.sig' has signature, but with no text.\r\n"
           "Text is assumed to be in file 'data.txt'.\r\n.\r\n" +
           GoodSignatureLines() + "\r\nSignature and text are separate.  No output file produced. \r\n";
}

// What PGP prints when decrypting a message for Alice (case "plain"), with a wrong pass phrase,
// when the output file exists, and without the secret key (the message is Dave's).
inline std::string DecryptionReport(const std::string& outcome) {
    const std::string head = "\r\nFile is encrypted.  Secret key is required to read it. \r\n";
    const std::string alice = "Key for user ID: Alice Admin <alice@example.org>\r\n"
                              "1024-bit key, key ID 40B7B329, created 2026/12/23\r\n";
    const std::string good = "Pass phrase is good.  Just a moment......\r\nPlaintext filename: m.txt\r\n";
    const std::string usage = "\r\nFor a usage summary, type:  pgp -h\r\n"
                              "For more detailed help, consult the PGP User's Guide.\r\n";
    const std::string noKey = "\r\n\aYou do not have the secret key needed to decrypt this file.\r\n";
    if (outcome == "plain") return head + alice + good;
    if (outcome == "wrongpass")
        return head + alice + "\r\n\aError:  Bad pass phrase.\r\n\r\nThis message can only be read by:\r\n"
                              "  Alice Admin <alice@example.org>\r\n" + noKey + usage;
    if (outcome == "exists") return head + alice + good + "\aOutput file 'm.txt' already exists.\r\n" + usage;
    return head + "This message can only be read by:\r\n  Dave Usually <dave@example.org>\r\n" + noKey + usage;
}

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// pubring.pgp, secring.pgp and oscar.asc into an existing folder (a path ending in its separator).
inline bool WriteSampleFiles(const std::string& folder) {
    return WriteBytes(folder + "pubring.pgp", PublicRing()) && WriteBytes(folder + "secring.pgp", SecretRing()) &&
           WriteBytes(folder + "oscar.asc", OscarKeyFile());
}

}  // namespace sample_rings
