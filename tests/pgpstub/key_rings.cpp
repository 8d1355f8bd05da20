/*
 * Edits PGP key rings held in memory as byte strings. Ring::Load reads a ring, Packets cuts it
 * into packets and Keys groups these into keys, all by offsets into the same string.
 * ActOnKeyOption picks the action; Remove, Disable and Extract find their key through PublicKey,
 * while Add compares a key file with the ring. A change is made to the bytes and the whole ring is
 * written back, after which the offsets no longer fit. No action reads them again after its edit.
 */
#include "key_rings.h"

#include "stub_io.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

struct Packet {
    size_t start = 0, size = 0;  // the whole packet, header included
    unsigned char tag = 0;       // the packet type
    size_t body = 0;             // offset of the body
};

// Old-format packets as PGP 2.x writes them; parsing stops at anything else.
std::vector<Packet> Packets(const std::string& data) {
    std::vector<Packet> packets;
    size_t at = 0;
    while (at < data.size()) {
        unsigned char ctb = static_cast<unsigned char>(data[at]);
        if (!(ctb & 0x80)) break;
        // The low two bits give the width of the length field; 3 means no stated length, which
        // ends the parsing. Header byte 0x99 has low bits 1, so two length bytes follow, and its
        // type is (0x99 >> 2) & 0x0F = 6, a public key.
        size_t width = (ctb & 3) == 0 ? 1 : (ctb & 3) == 1 ? 2 : (ctb & 3) == 2 ? 4 : 0;
        if (width == 0 || at + 1 + width > data.size()) break;
        size_t length = 0;
        // The length is stored high byte first: 01 0D gives 1 * 256 + 13 = 269.
        for (size_t i = 0; i < width; ++i) length = (length << 8) | static_cast<unsigned char>(data[at + 1 + i]);
        // A packet that runs past the end of the data is dropped; those before it are kept.
        if (at + 1 + width + length > data.size()) break;
        Packet p;
        p.start = at;
        p.size = 1 + width + length;
        p.tag = (ctb >> 2) & 0x0F;
        p.body = at + 1 + width;
        packets.push_back(p);
        at += p.size;
    }
    return packets;
}

constexpr unsigned char kSecretKey = 5, kPublicKey = 6, kTrust = 12, kUserId = 13;

struct Key {
    size_t first = 0, last = 0;  // packet indexes, last excluded
    size_t start = 0, end = 0;   // byte range in the ring
    std::string keyId;           // eight upper-case hex digits (low 32 bits of n)
    std::string userId;          // the first user ID
};

std::vector<Key> Keys(const std::string& data, const std::vector<Packet>& packets) {
    std::vector<Key> keys;
    for (size_t i = 0; i < packets.size(); ++i) {
        const Packet& p = packets[i];
        if (p.tag == kSecretKey || p.tag == kPublicKey) {
            // A key reaches up to the next key packet, so its end is known only when that one
            // turns up. The last key is closed after the loop.
            if (!keys.empty()) keys.back().last = i;
            Key k;
            k.first = i;
            // version, time, validity, algorithm, then n with its bit count
            size_t n = p.body + 8;
            // The fields before n take 1 + 4 + 2 + 1 = 8 bytes. The two bytes of the bit count
            // must lie inside the data before they are read.
            if (n + 2 <= data.size()) {
                size_t bits = (static_cast<unsigned char>(data[n]) << 8) | static_cast<unsigned char>(data[n + 1]);
                // Rounds bits up to whole bytes: both 1023 and 1024 bits take 128 bytes.
                size_t end = n + 2 + (bits + 7) / 8;
                // Two count bytes plus at least four bytes of n are needed, because the ID is
                // taken from the last four. Otherwise the key stays listed with an empty ID.
                if (end >= n + 6 && end <= data.size()) {
                    char hex[9];
                    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", static_cast<unsigned char>(data[end - 4]),
                                  static_cast<unsigned char>(data[end - 3]), static_cast<unsigned char>(data[end - 2]),
                                  static_cast<unsigned char>(data[end - 1]));
                    k.keyId = hex;
                }
            }
            keys.push_back(k);
        } else if (p.tag == kUserId && !keys.empty() && keys.back().userId.empty()) {
            keys.back().userId = data.substr(p.body, p.start + p.size - p.body);
        }
    }
    if (!keys.empty()) keys.back().last = packets.size();
    // The byte ranges need the final packet indexes, hence a second pass. The last key ends with
    // the last parsed packet, so unparsed bytes after it belong to no key.
    for (Key& k : keys) {
        k.start = packets[k.first].start;
        k.end = k.last < packets.size() ? packets[k.last].start : packets.back().start + packets.back().size;
    }
    return keys;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// PGP's user ID match: "0x" and hex digits name the key ID, anything else is a piece of a user ID.
bool Matches(const Key& key, const std::string& data, const std::vector<Packet>& packets, const std::string& id) {
    if (id.size() > 2 && id[0] == '0' && (id[1] == 'x' || id[1] == 'X')) {
        std::string hex = Upper(id.substr(2));
        // A longer ID is cut to its low eight digits, as many as keyId holds.
        if (hex.size() > 8) hex = hex.substr(hex.size() - 8);
        // Shorter IDs match from the right: "0x1234" finds ABCD1234. A key with an empty ID never
        // matches here.
        return key.keyId.size() >= hex.size() && key.keyId.compare(key.keyId.size() - hex.size(), hex.size(), hex) == 0;
    }
    // Looks at all user IDs of the key, not just the first one kept in Key, and ignores case.
    for (size_t i = key.first; i < key.last; ++i) {
        const Packet& p = packets[i];
        if (p.tag != kUserId) continue;
        if (Upper(data.substr(p.body, p.start + p.size - p.body)).find(Upper(id)) != std::string::npos) return true;
    }
    return false;
}

bool ReadWhole(const std::string& path, std::string& out) { return StubReadFile(path, out); }

bool WriteWhole(const std::string& path, const std::string& data) { return StubWriteFile(path, data); }

std::string RingPath(const char* name) {
    char buffer[MAX_PATH] = {};
    DWORD n = ::GetEnvironmentVariableA("PGPPATH", buffer, sizeof buffer);
    // When the value does not fit, the call returns the size it needs, which is not below the
    // buffer size. That case and an unset variable both leave the folder empty, so the ring is
    // sought in the current folder.
    std::string folder(buffer, n < sizeof buffer ? n : 0);
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder + name;
}

// A console run asks; one key press answers (as "y").
void Ask(bool batch, const char* question) {
    std::printf("%s", question);
    // Without the flush the question could still sit in the buffer while the program waits for its
    // answer.
    std::fflush(stdout);
    // A batch run does not wait. Ask returns nothing, so the callers carry out the change in both
    // modes.
    if (batch) {
        std::printf("\n");
        return;
    }
    StubWaitForKey();
    std::printf("y\n");
}

// Load must succeed before Find is of use. The packets and keys describe data as it was loaded, so
// an edit of data makes them stale.
struct Ring {
    std::string path, data;
    std::vector<Packet> packets;
    std::vector<Key> keys;
    bool Load(const std::string& p) {
        path = p;
        if (!ReadWhole(path, data)) return false;
        packets = Packets(data);
        keys = Keys(data, packets);
        return true;
    }
    // Returns the first match in ring order. The pointer leads into keys and lasts until the next
    // Load or the end of the Ring.
    const Key* Find(const std::string& id) const {
        for (const Key& k : keys)
            if (Matches(k, data, packets, id)) return &k;
        return nullptr;
    }
};

// The public ring and the key of the user ID in it; null (and PGP's message when the ring was read)
// when there is none.
const Key* PublicKey(Ring& ring, const std::string& id, const char* action) {
    // The caller owns the ring because the returned key points into it. A null action leaves out
    // the heading but not the message for a missing key.
    if (!ring.Load(RingPath("pubring.pgp"))) return nullptr;
    if (action) std::printf("\n%s key ring: '%s', userid \"%s\".\n", action, ring.path.c_str(), id.c_str());
    const Key* key = ring.Find(id);
    if (!key) std::printf("\n\aKey not found in key ring '%s'.\n", ring.path.c_str());
    return key;
}

int Remove(const std::string& id, bool batch) {
    Ring ring;
    const Key* key = PublicKey(ring, id, "Removing from");
    if (!key) return 1;
    std::printf("\nKey for user ID: %s\n", key->userId.c_str());
    Ask(batch, "\nAre you sure you want this key removed (y/N)? ");
    ring.data.erase(key->start, key->end - key->start);
    if (!WriteWhole(ring.path, ring.data)) return 1;
    std::printf("\nKey removed from key ring.\n");
    return 0;
}

// Works in two ways: a key that is also in the secret ring gets a compromise certificate, any
// other has its disabled bit switched. An unreadable secret ring leads to the second way.
int Disable(const std::string& id, bool batch) {
    Ring secret;
    if (secret.Load(RingPath("secring.pgp")) && secret.Find(id)) {
        Ring ring;
        const Key* key = PublicKey(ring, id, nullptr);
        if (!key) return 1;
        std::printf("\nKey for user ID: %s\n", key->userId.c_str());
        Ask(batch, "\nDo you want to permanently revoke your public key\nby issuing a secret key compromise certificate\n"
                   "(y/N)? ");
        // A key compromise certificate right after the key's trust packet.
        size_t at = ring.packets[key->first].start + ring.packets[key->first].size;
        if (key->first + 1 < key->last && ring.packets[key->first + 1].tag == kTrust)
            at = ring.packets[key->first + 1].start + ring.packets[key->first + 1].size;
        // The explicit length 6 is needed because the text contains a zero byte. Packets reads it
        // as a packet of type 2 with a two-byte length of 3, so the ring can still be parsed
        // afterwards.
        ring.data.insert(at, std::string("\x89\x00\x03\x03\x05\x20", 6));
        if (!WriteWhole(ring.path, ring.data)) return 1;
        std::printf("\nKey compromise certificate created.\n");
        return 0;
    }
    Ring ring;
    const Key* key = PublicKey(ring, id, nullptr);
    if (!key) return 1;
    // The disabled bit lives in the trust packet right behind the key. Without that packet nothing
    // is asked or written.
    if (key->first + 1 >= key->last || ring.packets[key->first + 1].tag != kTrust) return 1;
    size_t trust = ring.packets[key->first + 1].body;
    bool disabled = (static_cast<unsigned char>(ring.data[trust]) & 0x20) != 0;
    std::printf("\nKey for user ID: %s\n", key->userId.c_str());
    if (disabled) {
        std::printf("\nKey is disabled.\n");
        Ask(batch, "Enable this key (y/N)? ");
    } else {
        Ask(batch, "\nDisable this key (y/N)? ");
    }
    // The exclusive or flips just this bit, so the same option disables and enables: 0x00 becomes
    // 0x20 and then 0x00 again. The ring keeps its length.
    ring.data[trust] = static_cast<char>(static_cast<unsigned char>(ring.data[trust]) ^ 0x20);
    return WriteWhole(ring.path, ring.data) ? 0 : 1;
}

int Add(const std::string& file, bool batch) {
    (void)batch;
    std::string text;
    std::printf("\nLooking for new keys...\n");
    if (!ReadWhole(file, text)) {
        std::printf("\nKey file '%s' does not exist.\n", file.c_str());
        return 1;
    }
    std::string data = StubDearmor(text);
    std::vector<Packet> packets = Packets(data);
    std::vector<Key> keys = Keys(data, packets);
    Ring ring;
    if (!ring.Load(RingPath("pubring.pgp"))) return 1;
    std::string added;
    int count = 0;
    for (const Key& k : keys) {
        // A key whose ID is already in the ring is skipped whole, so new user IDs on it are not
        // merged.
        if (ring.Find("0x" + k.keyId)) continue;
        // Owner trust and legitimacy bytes follow the key and each user ID in a ring.
        for (size_t i = k.first; i < k.last; ++i) {
            const Packet& p = packets[i];
            added += data.substr(p.start, p.size);
            // Three bytes by explicit length, since the last is zero: a packet of type 12 with one
            // body byte, 0. Disable depends on the one behind the key.
            if (p.tag == kPublicKey || p.tag == kUserId) added += std::string("\xB0\x01\x00", 3);
        }
        std::printf("pub  %s %s\n", k.keyId.c_str(), k.userId.c_str());
        ++count;
    }
    // With nothing to add the ring file is not rewritten, and the exit code is still 0.
    if (count == 0) {
        std::printf("No new keys or signatures in keyfile.\n");
        return 0;
    }
    // New keys go to the front of the ring.
    if (!WriteWhole(ring.path, added + ring.data)) return 1;
    std::printf("\nKeyfile contains:\n%4d new key(s)\n", count);
    return 0;
}

int Extract(const std::string& id, std::string file) {
    Ring ring;
    const Key* key = PublicKey(ring, id, "Extracting from");
    if (!key) return 1;
    std::string packets;
    // Trust packets belong to the ring's owner and stay out of the extracted key; Add puts fresh
    // ones in.
    for (size_t i = key->first; i < key->last; ++i)
        if (ring.packets[i].tag != kTrust) packets += ring.data.substr(ring.packets[i].start, ring.packets[i].size);
    size_t slash = file.find_last_of("\\/:");
    // The search starts at the last separator, so a dot in a folder name does not count:
    // "C:\a.b\key" becomes "C:\a.b\key.asc".
    if (file.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) file += ".asc";
    // The check comes after the extension is added, so it tests the final name. An existing file
    // is kept, without a question even in a console run.
    if (::GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES) {
        std::printf("\nOutput file '%s' already exists.\n", file.c_str());
        return 1;
    }
    if (!WriteWhole(file, StubArmor(packets, "PGP PUBLIC KEY BLOCK"))) return 1;
    std::printf("\nTransport armor file: %s\n\nKey extracted to file '%s'.\n", file.c_str(), file.c_str());
    return 0;
}

}  // namespace

int ActOnKeyOption(const std::vector<std::string>& args) {
    bool batch = false;
    std::vector<std::string> plain;  // the arguments without the "+" options
    for (const std::string& a : args) {
        if (a == "+batchmode") batch = true;
        else if (!a.empty() && a[0] != '+') plain.push_back(a);
    }
    if (plain.empty()) return 0;
    const std::string& option = plain[0];
    // For -ka this is the key file, for the others the user ID. -kxa without a third argument uses
    // the user ID as the file name too.
    std::string id = plain.size() > 1 ? plain[1] : std::string();
    int code = 0;
    if (option == "-kr") code = Remove(id, batch);
    else if (option == "-kd") code = Disable(id, batch);
    else if (option == "-ka") code = Add(id, batch);
    else if (option == "-kxa") code = Extract(id, plain.size() > 2 ? plain[2] : id);
    std::fflush(stdout);
    return code;
}

void PrintFile(const std::string& path) {
    std::string text;
    if (!ReadWhole(path, text)) return;
    // Carriage returns are dropped first, otherwise a file with CRLF line ends would come out as
    // CR CR LF. An unreadable file prints nothing.
    std::string lines;
    for (char c : text)
        if (c != '\r') lines += c;
    // stdout is in text mode: every line feed becomes CR LF.
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    std::fflush(stdout);
}
