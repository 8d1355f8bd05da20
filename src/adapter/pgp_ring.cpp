/*
 * Splits a key ring into keys, user IDs and signatures that each keep their own packet bytes, and
 * joins them again. Bytes come in through ParseKeyRing, directly or by way of ReadKeyFile and
 * DecodeArmor; AddKeys merges one parsed ring into another, and WriteKeyRing and ExportKey give
 * bytes back. The trust bytes are the shared state: ApplyCheckMarks turns the marks of
 * ReadCheckMarks into checked bits, and UpdateTrust builds on those bits, so it has to run
 * afterwards. A key that ReadRingKeys cannot read has an empty keyId64; it is carried along but
 * left out of lookups, merging and trust.
 */
#include "adapter/pgp_ring.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "common/packet_header.h"
#include "text/radix64.h"

namespace {

enum { kTagSig = 2, kTagSecret = 5, kTagPublic = 6, kTagTrust = 12, kTagUid = 13 };

std::string Hex(const std::string& bytes) {
    std::string out;
    char h[3];
    for (unsigned char c : bytes) {
        std::snprintf(h, sizeof h, "%02X", c);
        out += h;
    }
    return out;
}

// A version 2 or 3 body has the class at byte 2, the time at 3 to 6 and the signer's key ID at 7
// to 14. For another body of two bytes or more just the class is taken, from byte 1; signer then
// stays empty, so Find gives no key for it.
RingSig ReadSig(const std::string& packet, size_t bodyAt) {
    RingSig s;
    s.packet = packet;
    const std::string b = packet.substr(bodyAt);
    if (b.size() >= 15 && (b[0] == 2 || b[0] == 3) && b[1] == 5) {
        s.sigClass = static_cast<uint8_t>(b[2]);
        // Big-endian: the bytes 00 00 01 02 give 258. Without the cast a byte from 0x80 up could
        // be sign-extended and overwrite the higher bits.
        for (int i = 3; i < 7; ++i) s.time = s.time << 8 | static_cast<uint8_t>(b[i]);
        s.signer = Hex(b.substr(7, 8));
    } else if (b.size() >= 2) {
        s.sigClass = static_cast<uint8_t>(b[1]);
    }
    return s;
}

std::string TrustPacket(uint8_t t) { return std::string("\xB0\x01", 2) + static_cast<char>(t); }

}  // namespace

// info holds copies, so this has to run again after a change to uids, revocations or the disabled
// bit. A signature among the revocations whose class is not 0x20 does not make the key revoked.
void RingEntry::Refresh() {
    info.userIds.clear();
    for (const RingUid& u : uids) info.userIds.push_back(u.text);
    info.revoked = false;
    for (const RingSig& s : revocations)
        if (s.sigClass == 0x20) info.revoked = true;
    info.disabled = !secret && (trust & kKeyDisabled) != 0;
}

// The pointer leads into keys and is good until keys are inserted or removed. An empty ID finds
// nothing, even when the ring holds unreadable keys.
RingEntry* KeyRing::Find(const std::string& keyId64) {
    for (RingEntry& k : keys)
        if (!k.info.keyId64.empty() && k.info.keyId64 == keyId64) return &k;
    return nullptr;
}

const RingEntry* KeyRing::Find(const std::string& keyId64) const {
    return const_cast<KeyRing*>(this)->Find(keyId64);
}

bool ParseKeyRing(const std::string& data, KeyRing& ring, std::string* error) {
    ring = KeyRing();
    // The keys read so far are refreshed here too, so that a caller can use them after a failure.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        for (RingEntry& k : ring.keys) k.Refresh();
        return false;
    };
    // Where a trust packet or a packet of another kind belongs: the last thing read.
    uint8_t* lastTrust = nullptr;
    // Both pointers lead into vectors that grow, and a push_back may move the elements. That is
    // why each push_back below is followed by setting them anew.
    std::string* lastExtra = &ring.head;
    bool opaque = false;
    size_t pos = 0;
    while (pos < data.size()) {
        const uint8_t ctb = static_cast<uint8_t>(data[pos]);
        // Tested before the next line, which would refuse 0x1A because its top bit is clear.
        if (ctb == 0x1A) break;  // a DOS end-of-file mark ends the ring
        // Bit 7 marks a packet and bit 6 the newer header format: 0x99 passes, 0xC6 is refused.
        if (!(ctb & 0x80) || (ctb & 0x40)) return fail("a packet PGP 2.x does not write");
        PacketHeader h;
        const bool read = ParsePacketHeader(reinterpret_cast<const unsigned char*>(data.data()) + pos, data.size() - pos, h);
        if (read && h.indeterminate) return fail("a packet of unknown length");
        if (!read) return fail("the ring ends inside a packet");
        const int tag = h.tag;
        const size_t bodyAt = h.headerLength;
        if (h.length > data.size() - pos - bodyAt) return fail("the ring ends inside a packet");
        const size_t length = static_cast<size_t>(h.length);
        const std::string packet = data.substr(pos, bodyAt + length);
        pos += packet.size();
        if (tag == kTagPublic || tag == kTagSecret) {
            RingEntry e;
            e.packet = packet;
            e.secret = tag == kTagSecret;
            std::vector<RingKey> one = ReadRingKeys(packet);
            // The packets after an unreadable key, trust packets included, go into its extra until
            // the next key starts.
            opaque = one.empty();
            if (!opaque) e.info = one[0];
            ring.keys.push_back(e);
            lastTrust = &ring.keys.back().trust;
            lastExtra = &ring.keys.back().extra;
            continue;
        }
        if (ring.keys.empty() || opaque) {
            // Before the first key, or after a key PGP 2.x cannot read: kept byte for byte.
            *lastExtra += packet;
            continue;
        }
        RingEntry& k = ring.keys.back();
        if (tag == kTagTrust) {
            // PGP's one-byte trust; the engine's longer form carries no PGP value.
            if (length == 1 && lastTrust) *lastTrust = static_cast<uint8_t>(packet[bodyAt]);
            // A trust packet belongs to the one thing before it. With the pointer cleared, a
            // second one in a row is dropped instead of overwriting the first.
            lastTrust = nullptr;
        } else if (tag == kTagUid) {
            RingUid u;
            u.packet = packet;
            u.text = packet.substr(bodyAt);
            k.uids.push_back(u);
            lastTrust = &k.uids.back().trust;
            lastExtra = &k.uids.back().extra;
        } else if (tag == kTagSig) {
            // Position decides the owner: a signature before the first user ID is about the key
            // itself, a later one certifies the latest user ID.
            std::vector<RingSig>& list = k.uids.empty() ? k.revocations : k.uids.back().sigs;
            list.push_back(ReadSig(packet, bodyAt));
            lastTrust = &list.back().trust;
            lastExtra = &list.back().extra;
        } else {
            *lastExtra += packet;
        }
    }
    for (RingEntry& k : ring.keys) k.Refresh();
    return true;
}

std::string WriteKeyRing(const KeyRing& ring) {
    std::string out = ring.head;
    for (const RingEntry& k : ring.keys) {
        // An unreadable key still has its original trust packets in extra, so writing one here
        // would double them.
        const bool trust = !k.secret && !k.info.keyId64.empty();
        out += k.packet;
        if (trust) out += TrustPacket(k.trust);
        for (const RingSig& s : k.revocations) out += s.packet + s.extra;  // no trust after a revocation
        out += k.extra;
        for (const RingUid& u : k.uids) {
            out += u.packet;
            if (trust) out += TrustPacket(u.trust);
            out += u.extra;
            for (const RingSig& s : u.sigs) {
                out += s.packet;
                if (trust) out += TrustPacket(s.trust);
                out += s.extra;
            }
        }
    }
    return out;
}

// The extra packets are left out as well, so an unreadable key comes out as its key packet alone.
std::string ExportKey(const RingEntry& key) {
    std::string out = key.packet;
    for (const RingSig& s : key.revocations) out += s.packet;
    for (const RingUid& u : key.uids) {
        out += u.packet;
        for (const RingSig& s : u.sigs) out += s.packet;
    }
    return out;
}

namespace {

// Appends the bytes of one line of base64; false on a character outside it.
bool DecodeLine(const std::string& line, std::string& out, uint32_t& acc, int& bits) {
    for (char c : line) {
        if (c == '=') break;
        const int v = radix64::DigitValue(c);
        if (v < 0) return false;
        // acc and bits belong to the caller, so a group of four digits may run over a line end. At
        // most 6 bits wait between digits, well within the 24 kept. For "TWFu" the first two
        // digits, 19 and 22, make 1238 in 12 bits; shifted right by 4 that is 77, "M", and 4 bits
        // wait for the next digit.
        acc = (acc << 6 | static_cast<uint32_t>(v)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return true;
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

}  // namespace

// text and data must be different strings, since data is emptied before text is read. After a
// failure data is empty, not half decoded.
bool DecodeArmor(const std::string& text, std::string& data, std::string* error) {
    data.clear();
    auto fail = [&](const char* why) {
        if (error) *error = why;
        data.clear();
        return false;
    };
    const size_t begin = text.find("-----BEGIN PGP ");
    if (begin == std::string::npos) return fail("no armored block");
    std::istringstream in(text.substr(begin));
    std::string line;
    std::getline(in, line);
    bool body = false, ended = false;
    std::string checksum;
    uint32_t acc = 0;
    int bits = 0;
    while (std::getline(in, line)) {
        line = Trimmed(line);
        // Header lines run to the first empty line, and a line of blanks counts as empty because
        // it was trimmed. Each needs a colon.
        if (!body) {
            if (line.empty()) body = true;
            else if (line.find(':') == std::string::npos) return fail("a broken armor header");
            continue;
        }
        if (line.compare(0, 9, "-----END ") == 0) {
            ended = true;
            break;
        }
        if (!line.empty() && line[0] == '=') {
            checksum = line.substr(1);
            continue;
        }
        // After a checksum a further data line is refused, even an empty one.
        if (!checksum.empty() || !DecodeLine(line, data, acc, bits)) return fail("armor corrupted");
    }
    if (!ended) return fail("armor corrupted");
    if (!checksum.empty()) {
        std::string crc;
        uint32_t a = 0;
        int b = 0;
        // Four digits carry 24 bits, so a whole checksum decodes to exactly three bytes, highest
        // first.
        if (!DecodeLine(checksum, crc, a, b) || crc.size() != 3) return fail("a bad armor checksum");
        const uint32_t want = static_cast<uint32_t>(static_cast<uint8_t>(crc[0])) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(crc[1])) << 8 | static_cast<uint8_t>(crc[2]);
        if (radix64::Crc24(data) != want) return fail("a bad armor checksum");
    }
    return true;
}

bool ReadKeyFile(const std::string& file, KeyRing& keys, std::string* error) {
    std::string data = file;
    if (file.find("-----BEGIN PGP") != std::string::npos && !DecodeArmor(file, data, error)) return false;
    if (data.empty()) {
        if (error) *error = "no keys";
        return false;
    }
    if (!ParseKeyRing(data, keys, error)) return false;
    for (RingEntry& k : keys.keys) {
        // Trust bytes are one ring owner's judgement. UpdateTrust believes the buckstop and
        // checked bits it finds, so bits left from the file would count as if they had been set
        // here.
        k.trust = 0;
        for (RingSig& s : k.revocations) s.trust = 0;
        for (RingUid& u : k.uids) {
            u.trust = 0;
            for (RingSig& s : u.sigs) s.trust = 0;
        }
    }
    return true;
}

namespace {

// The listing is split at colons, so a colon inside a user ID arrives as \x3a: "a\x3ab" becomes
// "a:b". Without this the text would not equal RingUid::text and the marks would not be found.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            out += static_cast<char>(std::strtoul(s.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

// Writing and looking up marks both go through here, so both sides must spell the parts alike: the
// signer in upper-case hex as ReadSig gives it, the time in decimal seconds.
std::string CheckMarkKey(const std::string& key, const std::string& uid, const std::string& signer, uint32_t time) {
    return key + "|" + uid + "|" + signer + "|" + std::to_string(time);
}

// The lines depend on their order: a sig or rev line belongs to the latest pub and uid lines. When
// two lines give the same entry, the later mark stays.
CheckMarks ReadCheckMarks(const std::string& colons) {
    CheckMarks marks;
    std::istringstream in(colons);
    std::string line, key, uid;
    while (std::getline(in, line)) {
        line = Trimmed(line);
        std::vector<std::string> f;
        size_t pos = 0;
        for (;;) {
            const size_t c = line.find(':', pos);
            f.push_back(line.substr(pos, c == std::string::npos ? std::string::npos : c - pos));
            if (c == std::string::npos) break;
            pos = c + 1;
        }
        // Field 9 is read below, so shorter lines are passed over.
        if (f.size() < 10) continue;
        if (f[0] == "pub") {
            key = f[4];
            // Signatures listed before the key's first user ID are thereby stored with an empty
            // one, which is how MarkOf looks them up when uid is null.
            uid.clear();
        } else if (f[0] == "uid") {
            uid = Unescape(f[9]);
        } else if ((f[0] == "sig" || f[0] == "rev") && !key.empty()) {
            const uint32_t time = static_cast<uint32_t>(std::strtoul(f[5].c_str(), nullptr, 10));
            marks[CheckMarkKey(key, uid, f[4], time)] = f[1].empty() ? '?' : f[1][0];
        }
    }
    return marks;
}

char MarkOf(const CheckMarks& marks, const RingEntry& key, const RingUid* uid, const RingSig& sig) {
    auto it = marks.find(CheckMarkKey(key.info.keyId64, uid ? uid->text : std::string(), sig.signer, sig.time));
    return it == marks.end() ? '?' : it->second;
}

AddCount AddKeys(KeyRing& ring, const KeyRing& file) {
    AddCount n;
    // New keys wait here and are inserted in one go at the end, which keeps the file's order;
    // inserting them singly at the front would reverse it.
    std::vector<RingEntry> fresh;
    auto hasSig = [](const std::vector<RingSig>& list, const RingSig& s) {
        for (const RingSig& x : list)
            if (x.packet == s.packet) return true;
        return false;
    };
    for (const RingEntry& k : file.keys) {
        if (k.secret || k.info.keyId64.empty()) continue;
        RingEntry* old = ring.Find(k.info.keyId64);
        // A key that stands twice in the file is merged into its first copy instead of being added
        // again.
        for (RingEntry& f : fresh)
            if (f.info.keyId64 == k.info.keyId64) old = &f;
        if (!old) {
            RingEntry e = k;
            e.Refresh();
            // A new key counts as one key; its user IDs and signatures are not counted separately.
            e.trust = e.info.revoked ? kOwnerNever : kOwnerUndefined;
            fresh.push_back(e);
            ++n.keys;
            n.newKeys.push_back(k.info.keyId64);
            continue;
        }
        const int before = n.sigs + n.uids + n.revocations;
        for (const RingSig& s : k.revocations)
            if (!hasSig(old->revocations, s)) {
                old->revocations.push_back(s);
                ++n.revocations;
            }
        for (const RingUid& u : k.uids) {
            RingUid* have = nullptr;
            for (RingUid& x : old->uids)
                if (x.text == u.text) have = &x;
            if (!have) {
                // The user ID brings its signatures along, and they are not added to n.sigs.
                old->uids.push_back(u);
                ++n.uids;
                continue;
            }
            for (const RingSig& s : u.sigs)
                if (!hasSig(have->sigs, s)) {
                    have->sigs.push_back(s);
                    ++n.sigs;
                }
        }
        old->Refresh();
        // A new key repeated in the file stays out of updatedKeys, so AddedKeysText does not show
        // it twice.
        bool isNew = false;
        for (const std::string& id : n.newKeys) isNew = isNew || id == k.info.keyId64;
        if (n.sigs + n.uids + n.revocations != before && !isNew) n.updatedKeys.push_back(k.info.keyId64);
    }
    ring.keys.insert(ring.keys.begin(), fresh.begin(), fresh.end());
    return n;
}

void ApplyCheckMarks(KeyRing& ring, const CheckMarks& marks) {
    for (RingEntry& k : ring.keys)
        for (RingUid& u : k.uids)
            for (RingSig& s : u.sigs) {
                auto it = marks.find(CheckMarkKey(k.info.keyId64, u.text, s.signer, s.time));
                // A certification without an entry keeps its trust byte. One whose mark is not '!'
                // loses the whole byte, not just the checked bit.
                if (it == marks.end()) continue;
                if (it->second == '!') s.trust |= kSigChecked;
                else s.trust = 0;
            }
}

void UpdateTrust(KeyRing& ring, const TrustCounts& counts) {
    // The product lets both kinds of introducer add up in whole numbers: a complete one weighs
    // counts.marginals, a marginal one counts.completes. With 2 and 3, 6 is needed: one of each
    // gives 3 + 2 = 5, marginal, and a second marginal one gives 7, complete. Both counts must be
    // at least 1, since a needed of 0 would make each user ID complete.
    const int needed = counts.completes * counts.marginals;
    std::map<std::string, bool> valid;
    for (const RingEntry& k : ring.keys)
        if (!k.secret && (k.trust & kKeyBuckstop)) valid[k.info.keyId64] = true;
    // A key found valid lets its own certifications count, which may make further keys valid, so
    // the passes repeat until one changes nothing. Each changing pass adds at least one key to
    // valid, which bounds the number of passes.
    for (size_t round = 0; round <= ring.keys.size(); ++round) {
        bool changed = false;
        for (RingEntry& k : ring.keys) {
            if (k.secret || k.info.keyId64.empty()) continue;
            bool keyValid = (k.trust & kKeyBuckstop) != 0;
            for (RingUid& u : k.uids) {
                int count = 0;
                for (RingSig& s : u.sigs) {
                    if (!(s.trust & kSigChecked)) {
                        s.trust = 0;
                        continue;
                    }
                    const RingEntry* signer = ring.Find(s.signer);
                    const bool trusted = signer && !signer->info.revoked && valid.count(s.signer) != 0;
                    // For a valid signer of owner trust 6 this gives 0x40 | 0x80 | 6 = 0xC6.
                    s.trust = trusted ? static_cast<uint8_t>(kSigChecked | kSigContig | (signer->trust & kOwnerMask))
                                     : static_cast<uint8_t>(kSigChecked);
                    if (!trusted) continue;
                    const int t = signer->trust & kOwnerMask;
                    if (t == kOwnerUltimate) count += needed;
                    else if (t == kOwnerAlways) count += counts.marginals;
                    else if (t == kOwnerUsually) count += counts.completes;
                }
                const int legit = count >= needed ? kLegitComplete : count > 0 ? 2 : 0;
                u.trust = static_cast<uint8_t>((u.trust & ~kLegitMask) | legit);
                if (legit == kLegitComplete) keyValid = true;
            }
            // One complete user ID is enough for the key. A revoked key is not entered, whatever
            // its certifications say.
            if (keyValid && !k.info.revoked && !valid.count(k.info.keyId64)) {
                valid[k.info.keyId64] = true;
                changed = true;
            }
        }
        if (!changed) break;
    }
}

// The mask keeps the index within 0 to 7, so a certification's trust byte can be passed with its
// high bits set.
const char* OwnerTrustWord(uint8_t trust) {
    static const char* const words[8] = {"undefined", "unknown", "untrusted", "<3>", "<4>", "marginal", "complete",
                                         "ultimate"};
    return words[trust & kOwnerMask];
}

const char* ValidityWord(uint8_t trust) {
    static const char* const words[4] = {"undefined", "untrusted", "marginal", "complete"};
    return words[trust & kLegitMask];
}
