// Times the key ring reader on a synthetic public ring and compares it with gpg1 listing
// the same file, then on a ring of as many of today's (version 4) keys.
//   keyring_bench [--keys N] [--ring PATH] [--gpg PROGRAM] [--no-gpg]
// Without --ring a ring of N (default 50000) v3 RSA key packets is written to a scratch
// folder: moduli of 512 to 2048 bits with random digits, owner trust packets, one or two
// user IDs per key. The version 4 ring holds N keys as current programs export them: three in
// four Ed25519 with a Curve25519 subkey, one in four RSA 2048, each user ID with its
// self-signature, the subkey with its binding.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "keys/key_ring_reader.h"
#include "../tests/common/modern_rings.h"

namespace {

// Times the key ring reader five times over one ring file and, unless told not to, times gpg1 on
// the same file to print a ratio. MakeRing builds the bytes of a synthetic ring packet by packet,
// drawing sizes, digits and names from a fixed-seed generator. main writes them to a scratch
// folder before any clock starts, then passes the path to the reader with a sink that just counts.
// The same folder serves as gpg's home and holds its listing, so it is removed last.
class CountingSink : public KeyRingSink {
public:
    size_t rows = 0;
    size_t bytes = 0;
    void Clear() override { rows = bytes = 0; }
    void Add(const KeyRingEntry& e) override {
        ++rows;
        bytes += e.userId.size() + e.keyId.size();
    }
};

// Xorshift state, which must never be zero, since zero would only yield zero again. The fixed seed
// gives the same ring for the same N, as long as the order of the Next calls is kept.
uint64_t g_state = 0x9E3779B97F4A7C15ull;
uint64_t Next() {
    g_state ^= g_state << 13;
    g_state ^= g_state >> 7;
    g_state ^= g_state << 17;
    return g_state;
}

void Packet(std::string& out, unsigned char tag, const std::string& body) {
    out += char(tag);
    // The low two bits of an old-format tag give the width of the length: 0 for one byte, 1 for
    // two, high byte first. 0xB0 and 0xB4 end in 00, so their bodies must stay under 256 bytes;
    // 0x99 ends in 01 and allows 65535.
    if ((tag & 3) == 0) {
        out += char(body.size());
    } else {
        out += char(body.size() >> 8);
        out += char(body.size() & 0xFF);
    }
    out += body;
}

// One PGP 2.x public key packet: version 3, creation time, validity 0, RSA, n, e.
std::string KeyPacketBody(unsigned bits, uint32_t created) {
    std::string body;
    body += char(3);
    for (int s = 24; s >= 0; s -= 8) body += char(created >> s);
    body += std::string(2, '\0');
    body += char(1);
    body += char(bits >> 8);
    body += char(bits & 0xFF);
    // Rounded up to whole bytes: 2048 bits take 256 bytes, 513 bits take 65.
    size_t n = (bits + 7) / 8;
    std::string modulus(n, '\0');
    for (size_t i = 0; i < n; ++i) modulus[i] = char(Next());
    // For 516 bits top is 4: the mask keeps the low four bits of the first byte and 0x08 is set,
    // so the number is exactly 516 bits long. A multiple of 8 uses the whole byte and sets 0x80.
    unsigned top = bits % 8 ? bits % 8 : 8; // the top bit of n is the bit count's
    modulus[0] = char((unsigned char)(modulus[0] & ((1u << top) - 1)) | (1u << (top - 1)));
    modulus[n - 1] = char(modulus[n - 1] | 1);
    body += modulus;
    body += std::string{0, 5, 0x11}; // e = 17
    return body;
}

// A version 3 self-certification as PGP 2.6 writes it: class 0x10, MD5, an RSA number of the key's size.
std::string SelfSignatureBody(unsigned bits, uint32_t created) {
    std::string body = {3, 5, 0x10};
    for (int s = 24; s >= 0; s -= 8) body += char(created >> s);
    for (int i = 0; i < 8; ++i) body += char(Next());
    body += std::string{1, 1, char(Next()), char(Next())};
    body += char(bits >> 8);
    body += char(bits & 0xFF);
    body += std::string((bits + 7) / 8, '\x5A');
    return body;
}

// signatures: each user ID with its self-certification and that one's trust, as in PGP's own
// rings (the ring the gpg1 comparison reads has none).
std::string MakeRing(size_t keys, bool signatures = false) {
    static const char* first[] = {"Alice", "Bruno", "Chiara", "Dmitri", "Elena", "Farid", "Greta", "Hiro",
                                  "Ines", "Jonas", "Kwame", "Lena", "Marek", "Nadia", "Otto", "Priya"};
    static const char* last[] = {"Adler", "Brandt", "Costa", "Dubois", "Eriksen", "Fischer", "Garcia",
                                 "Horvat", "Ivanova", "Jensen", "Kowalski", "Larsen", "Moreau"};
    static const unsigned char trust[] = {0x87, 0x06, 0x05, 0x01, 0x02, 0x00, 0x20};
    std::string ring;
    ring.reserve(keys * 240);
    for (size_t i = 0; i < keys; ++i) {
        unsigned bits = 512 + unsigned(Next() % 1537);
        Packet(ring, 0x99, KeyPacketBody(bits, 0x30000000u + uint32_t(i)));
        Packet(ring, 0xB0, std::string(1, char(trust[i % sizeof trust])));
        const char* f = first[Next() % 16];
        const char* l = last[Next() % 13];
        char uid[128];
        std::snprintf(uid, sizeof uid, "%s %s <%s.%s%zu@example.org>", f, l, f, l, i);
        Packet(ring, 0xB4, uid);
        Packet(ring, 0xB0, std::string(1, '\x03'));
        if (signatures) {
            Packet(ring, 0x89, SelfSignatureBody(bits, 0x30000000u + uint32_t(i)));
            Packet(ring, 0xB0, std::string(1, '\xC0'));
        }
        if (i % 5 == 0) {
            std::snprintf(uid, sizeof uid, "%s %s (work) <%c%zu@work.example.net>", f, l, l[0], i);
            Packet(ring, 0xB4, uid);
            Packet(ring, 0xB0, std::string(1, '\x03'));
            if (signatures) {
                Packet(ring, 0x89, SelfSignatureBody(bits, 0x30000000u + uint32_t(i)));
                Packet(ring, 0xB0, std::string(1, '\xC0'));
            }
        }
    }
    return ring;
}

std::string MakeModernRing(size_t keys) {
    std::string ring;
    ring.reserve(keys * 560);
    for (size_t i = 0; i < keys; ++i) {
        modern_rings::ModernKeyData keyData;
        uint32_t seed = uint32_t(Next());
        keyData.body = i % 4 == 3 ? modern_rings::RsaKeyBody(0x60000000u + uint32_t(i), 2048, seed)
                               : modern_rings::EdDsaKeyBody(0x60000000u + uint32_t(i), seed);
        char uid[128];
        std::snprintf(uid, sizeof uid, "Today User %zu <today%zu@example.org>", i, i);
        keyData.userIds.push_back(uid);
        if (i % 5 == 0) {
            std::snprintf(uid, sizeof uid, "Today User %zu (work) <t%zu@work.example.net>", i, i);
            keyData.userIds.push_back(uid);
        }
        keyData.keyExpiry = i % 3 == 0 ? 2 * 365 * 86400 : 0;
        ring += modern_rings::ModernKeyBlock(keyData);
    }
    return ring;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    return f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fclose(f) == 0;
}

// Best of five for the reader (list path, every user ID); negative when it failed.
double BestRead(const std::string& ring, size_t& rows) {
    double best = 1e9;
    CountingSink sink;
    for (int run = 0; run < 5; ++run) {
        CKeyRingReader reader;
        reader.allUserIds = true;
        std::unique_ptr<FileKeyRingSource> file = FileKeyRingSource::Open(ring);
        auto t0 = std::chrono::steady_clock::now();
        bool ok = reader.ReadIntoList(sink, file.get(), false);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!ok) return -1;
        if (s < best) best = s;
    }
    rows = sink.rows;
    return best;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

} // namespace

int main(int argc, char** argv) {
    size_t keys = 50000;
    std::string ring, gpg = "gpg1";
    bool runGpg = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--keys" && i + 1 < argc) keys = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--ring" && i + 1 < argc) ring = argv[++i];
        else if (a == "--gpg" && i + 1 < argc) gpg = argv[++i];
        else if (a == "--no-gpg") runGpg = false;
        else {
            std::fprintf(stderr, "usage: %s [--keys N] [--ring PATH] [--gpg PROGRAM] [--no-gpg]\n", argv[0]);
            return 2;
        }
    }

    char scratch[] = "/tmp/keyring-bench-XXXXXX";
    if (!mkdtemp(scratch)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string dir = scratch;
    if (ring.empty()) {
        ring = dir + "/pubring.pgp";
        std::string bytes = MakeRing(keys);
        if (!WriteFile(ring, bytes)) {
            std::fprintf(stderr, "cannot write %s\n", ring.c_str());
            return 1;
        }
        std::printf("ring: %zu keys, %zu bytes, %s\n", keys, bytes.size(), ring.c_str());
    }

    size_t rows = 0;
    double best = BestRead(ring, rows);
    if (best < 0) {
        std::fprintf(stderr, "the reader failed on %s\n", ring.c_str());
        return 1;
    }
    std::printf("reader (list, all user IDs): %zu rows, best of 5 %.1f ms\n", rows, best * 1e3);

    // As many PGP 2.6 keys with their self-certifications, as PGP's own rings hold them, and
    // as many of today's keys as current programs export them, read the same way.
    std::string signedRing = dir + "/signed.pgp";
    std::string signedBytes = MakeRing(keys, true);
    size_t signedRows = 0;
    double signedBest = WriteFile(signedRing, signedBytes) ? BestRead(signedRing, signedRows) : -1;
    if (signedBest < 0) {
        std::fprintf(stderr, "the reader failed on %s\n", signedRing.c_str());
        return 1;
    }
    std::printf("PGP 2.6 keys with self-certifications: %zu bytes, %zu rows, best of 5 %.1f ms\n", signedBytes.size(),
                signedRows, signedBest * 1e3);
    std::remove(signedRing.c_str());
    std::string modernRing = dir + "/pubring.gpg";
    std::string modernBytes = MakeModernRing(keys);
    if (!WriteFile(modernRing, modernBytes)) {
        std::fprintf(stderr, "cannot write %s\n", modernRing.c_str());
        return 1;
    }
    size_t modernRows = 0;
    double modernBest = BestRead(modernRing, modernRows);
    if (modernBest < 0) {
        std::fprintf(stderr, "the reader failed on %s\n", modernRing.c_str());
        return 1;
    }
    std::printf("today's keys: %zu keys, %zu bytes, %zu rows, best of 5 %.1f ms\n", keys, modernBytes.size(),
                modernRows, modernBest * 1e3);
    std::printf("ratio today's keys / PGP 2.6 keys: %.2f without their signatures, %.2f with them (goal <= 1.0)\n",
                modernBest / best, modernBest / signedBest);

    int status = 0;
    if (runGpg) {
        // gpg1 gets a scratch home so it neither reads nor writes the user's own.
        std::string out = dir + "/gpg-list.txt";
        std::string cmd = gpg + " --homedir '" + dir + "' --no-default-keyring --keyring '" + ring +
                          "' --list-keys > '" + out + "' 2>/dev/null";
        std::system(cmd.c_str()); // the first run creates the trust database
        double gpgBest = 1e9;
        for (int run = 0; run < 2; ++run) {
            auto t0 = std::chrono::steady_clock::now();
            int rc = std::system(cmd.c_str());
            double s = Seconds(std::chrono::steady_clock::now() - t0);
            if (rc != 0) {
                std::fprintf(stderr, "'%s' failed (%d); is gnupg1 installed?\n", gpg.c_str(), rc);
                status = 1;
                break;
            }
            if (s < gpgBest) gpgBest = s;
        }
        if (status == 0) {
            size_t listed = 0;
            if (FILE* f = std::fopen(out.c_str(), "r")) {
                char line[512];
                while (std::fgets(line, sizeof line, f))
                    if (std::strncmp(line, "pub ", 4) == 0) ++listed;
                std::fclose(f);
            }
            std::printf("gpg1 --list-keys: %zu keys listed, best of 2 %.1f ms\n", listed, gpgBest * 1e3);
            std::printf("ratio reader / gpg1: %.4f (goal <= 0.2)\n", best / gpgBest);
        }
    }
    std::string cleanup = "rm -rf '" + dir + "'";
    std::system(cleanup.c_str());
    return status;
}
