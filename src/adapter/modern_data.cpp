/*
 * Walks OpenPGP packets by their headers and tells version 4 material from PGP 2.6's without
 * checking any signature or decrypting anything. NextPacket is the base: callers start at offset 0
 * and go on from the span's next until it returns false, which means either the end or an
 * unreadable packet; the offset then shows which. Armored input has to go through KeyFilePackets
 * or DecodeArmor first, as the walkers read binary packets. No state is kept between calls.
 */
#include "adapter/modern_data.h"

#include <cstdint>

#include "adapter/pgp_ring.h"
#include "common/packet_header.h"

#include <zlib.h>

namespace {

// The cast matters where char is signed: 0x99 would otherwise come out negative and spoil the
// shifts and version comparisons.
uint8_t OctetAt(const std::string& d, size_t i) { return static_cast<uint8_t>(d[i]); }

std::string HexOf(const std::string& d, size_t at, size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[OctetAt(d, at + i) >> 4];
        out += digits[OctetAt(d, at + i) & 15];
    }
    return out;
}

bool IsKeyTag(int tag) { return tag == 5 || tag == 6 || tag == 7 || tag == 14; }
bool IsPrimaryKeyTag(int tag) { return tag == 5 || tag == 6; }

// At most this much of a ZIP packet is inflated to see what it starts with.
const size_t kPeek = 64 * 1024;

std::string InflateStart(const std::string& raw) {
    z_stream z{};
    // Negative window bits select raw deflate data without a zlib header, which is what a ZIP
    // packet holds.
    if (inflateInit2(&z, -15) != Z_OK) return std::string();
    std::string out(kPeek, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    // The result is not looked at: stopping in mid-stream is normal here, because input and output
    // are both cut at kPeek. Whatever was produced is returned.
    inflate(&z, Z_SYNC_FLUSH);
    out.resize(out.size() - z.avail_out);
    inflateEnd(&z);
    return out;
}

}  // namespace

bool NextPacket(const std::string& d, size_t at, PacketSpan& p) {
    if (at >= d.size()) return false;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(d.data());
    PacketHeader h;
    if (!ParsePacketHeader(bytes + at, d.size() - at, h)) return false;
    p.tag = h.tag;
    p.newFormat = h.newFormat;
    size_t i = at + h.headerLength;
    p.body = i;
    // An indeterminate length has no end of its own, so the packet takes all the remaining bytes.
    if (h.indeterminate) {
        p.length = d.size() - i;
        p.next = d.size();
        return true;
    }
    // Every piece of a partial body must be there; the first one stands for the body.
    uint64_t len = h.length;
    bool partial = h.partial;
    // Compared by subtraction, since adding a huge length to i could wrap around.
    if (len > d.size() - i) return false;
    // For a body in several pieces, body + length falls short of next. Callers that need the whole
    // body in one run compare the two.
    p.length = static_cast<size_t>(len);
    for (;;) {
        i += static_cast<size_t>(len);
        if (!partial) break;
        size_t used = 0;
        if (!ParseNewFormatLength(bytes + i, d.size() - i, len, used, partial)) return false;
        i += used;
        if (len > d.size() - i) return false;
    }
    p.next = i;
    return true;
}

bool HoldsModernKeys(const std::string& packets) {
    PacketSpan p;
    for (size_t at = 0; NextPacket(packets, at, p); at = p.next)
        if (IsKeyTag(p.tag) && p.length > 0 && OctetAt(packets, p.body) >= 4) return true;
    return false;
}

bool OnlyModernSignatures(const std::string& packets) {
    PacketSpan p;
    size_t at = 0, count = 0;
    for (; NextPacket(packets, at, p); at = p.next, ++count)
        if (p.tag != 2 || p.length == 0 || OctetAt(packets, p.body) != 4) return false;
    // Unreadable bytes after the last signature leave at short of the end and give false, as does
    // empty input.
    return count > 0 && at == packets.size();
}

std::string KeyFilePackets(const std::string& file) {
    if (file.find("-----BEGIN PGP") == std::string::npos) return file;
    std::string all;
    for (size_t at = file.find("-----BEGIN PGP"); at != std::string::npos; at = file.find("-----BEGIN PGP", at + 1)) {
        std::string data;
        // One undecodable block discards the blocks decoded before it too, so a caller does not
        // get half a key file.
        if (!DecodeArmor(file.substr(at), data, nullptr)) return std::string();
        all += data;
        const size_t end = file.find("-----END PGP", at);
        if (end == std::string::npos) break;
        at = end;
    }
    return all;
}

// The pointer to selects the output, and only a primary key packet moves it, so user IDs,
// signatures and subkeys follow their key. The outputs are cleared first, so packets must not be
// the same string as either of them.
void SplitKeyPackets(const std::string& packets, std::string& pgp26, std::string& modern) {
    pgp26.clear();
    modern.clear();
    std::string lead;   // packets before the first key go with it
    std::string* to = &lead;
    PacketSpan p;
    size_t at = 0;
    for (; NextPacket(packets, at, p); at = p.next) {
        if (IsPrimaryKeyTag(p.tag) && p.length > 0) {
            to = OctetAt(packets, p.body) >= 4 ? &modern : &pgp26;
            if (!lead.empty()) {
                to->append(lead);
                lead.clear();
            }
        }
        to->append(packets, at, p.next - at);
    }
    if (to == &lead) {
        pgp26.swap(lead);
        to = &pgp26;
    }
    // Whatever cannot be read stays with the last key, for its reader to refuse.
    to->append(packets, at, std::string::npos);
}

MessageTraits ReadMessageTraits(const std::string& packets) {
    MessageTraits t;
    PacketSpan p;
    for (size_t at = 0; NextPacket(packets, at, p); at = p.next) {
        const uint8_t version = p.length > 0 ? OctetAt(packets, p.body) : 0;
        if (p.newFormat || p.tag == 3 || p.tag == 4 || p.tag >= 14) t.modern = true;
        if (p.tag == 2 && version >= 4) t.modern = true;
        // The body starts with a version octet, then the eight octets of the key ID; hence the
        // offset of 1.
        if (p.tag == 1 && p.length >= 10) t.recipients.push_back(HexOf(packets, p.body + 1, 8));
        if (p.tag == 8 && p.length > 0) {
            if (version != 1) {
                t.modern = true;
            } else {
                // For a compressed packet the first octet is the algorithm, 1 for ZIP, and is
                // skipped. A literal packet longer than the peek ends the inner walk, but short
                // packets ahead of it, such as a one-pass signature, have been judged by then.
                const MessageTraits inner = ReadMessageTraits(InflateStart(packets.substr(p.body + 1, kPeek)));
                t.modern = t.modern || inner.modern;
            }
        }
        if (p.tag == 9 || p.tag == 18 || p.tag == 8) break;   // the rest is inside
    }
    return t;
}

bool ClearSignatureIsModern(const std::string& text) {
    const size_t at = text.find("-----BEGIN PGP SIGNATURE-----");
    if (at == std::string::npos) return false;
    std::string data;
    if (!DecodeArmor(text.substr(at), data, nullptr)) return false;
    PacketSpan p;
    return NextPacket(data, 0, p) && (p.newFormat || (p.tag == 2 && p.length > 0 && OctetAt(data, p.body) >= 4));
}

std::string GroupedFingerprint(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 4) {
        // With 40 digits the double blank comes at i = 20, after the fifth group, giving 50
        // characters in all.
        if (i > 0) out += i == hex.size() / 2 ? "  " : " ";
        out += hex.substr(i, 4);
    }
    return out;
}
