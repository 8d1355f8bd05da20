#include "keys/key_ring_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

const char kKeyRingOpenError[] = "Couldn't open keyring.";
const char kKeyRingReadError[] = "Error reading keyring.";

namespace {

constexpr unsigned char kTagPublicKey = 0x99;
constexpr unsigned char kTagSecretKey = 0x95;
constexpr unsigned char kTagUserId = 0xB4;
constexpr unsigned char kTagTrust = 0xB0;
constexpr unsigned char kEndOfFileMark = 0x1A;
constexpr unsigned char kDisabledBit = 0x20;
constexpr unsigned char kKeyCompromiseClass = 0x20;
// A signature this long right after a key is taken for a revocation without looking inside.
constexpr uint32_t kLongSignature = 290;

enum class Packet { Key, UserId, Trust, Skipped, Unknown };

bool IsSignatureTag(unsigned char tag) { return (tag & 0x7C) == 0x08; }
bool IsCommentTag(unsigned char tag) { return (tag & 0x7C) == 0x38; }
// The old-format packet type without its length form: rings filled from a key server may hold
// other length forms than the ones PGP writes (a key 0x98, a user ID 0xB5).
bool IsType(unsigned char tag, unsigned char pgpTag) { return (tag & 0xFC) == (pgpTag & 0xFC); }

Packet Classify(unsigned char tag) {
    if (IsType(tag, kTagPublicKey) || IsType(tag, kTagSecretKey)) return Packet::Key;
    if (IsType(tag, kTagUserId)) return Packet::UserId;
    if (tag == kTagTrust) return Packet::Trust;
    if (IsSignatureTag(tag) || IsCommentTag(tag)) return Packet::Skipped;
    return Packet::Unknown;
}

// Position-tracked reads that never reach past the end of the source.
class Cursor {
public:
    explicit Cursor(KeyRingSource& source) : source_(source), size_(source.Size()) {}

    uint64_t pos = 0;
    uint64_t size() const { return size_; }
    bool AtEnd() const { return pos >= size_; }

    // Up to count bytes at offset, fewer near the end.
    size_t Some(uint64_t offset, unsigned char* out, size_t count) {
        if (offset >= size_) return 0;
        if (count > size_ - offset) count = static_cast<size_t>(size_ - offset);
        if (count == 0) return 0;
        // Most pieces are a few bytes: copied from the source's own memory where it shows it,
        // rather than asked for one call at a time.
        if (offset < viewStart_ || offset - viewStart_ > viewLength_ || viewLength_ - (offset - viewStart_) < count) {
            viewLength_ = source_.View(offset, view_);
            viewStart_ = offset;
            if (viewLength_ > size_ - offset) viewLength_ = static_cast<size_t>(size_ - offset);
            if (viewLength_ < count) {
                viewLength_ = 0;
                return source_.ReadAt(offset, out, count);
            }
        }
        const unsigned char* from = view_ + (offset - viewStart_);
        std::memcpy(out, from, count);
        return count;
    }
    // Exactly count bytes at offset, or false.
    bool All(uint64_t offset, unsigned char* out, size_t count) {
        return Some(offset, out, count) == count;
    }
    // Big-endian number of 1, 2 or 4 bytes.
    bool Number(uint64_t offset, size_t width, uint32_t& value) {
        unsigned char b[4];
        if (!All(offset, b, width)) return false;
        value = 0;
        for (size_t i = 0; i < width; ++i) value = (value << 8) | b[i];
        return true;
    }

private:
    KeyRingSource& source_;
    uint64_t size_;
    const unsigned char* view_ = nullptr;  // the source's bytes from viewStart_ on
    uint64_t viewStart_ = 0;
    size_t viewLength_ = 0;
};

// Width of the length field for the tag's length form; 0 for the indeterminate form.
size_t LengthWidth(unsigned char tag) {
    switch (tag & 3) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    default: return 0;
    }
}

// Looks behind a key packet for a key compromise certificate. Reads only; the caller's
// position is left where it was.
bool FollowedByRevocation(Cursor& c, uint64_t at) {
    unsigned char tag;
    if (!c.All(at, &tag, 1)) return false;
    if (tag == kTagTrust) {
        unsigned char length;
        if (!c.All(at + 1, &length, 1)) return false;
        at += 2 + uint64_t(length);
        if (!c.All(at, &tag, 1)) return false;
    }
    if (!IsSignatureTag(tag)) return false;
    size_t width = LengthWidth(tag);
    uint32_t length;
    if (width == 0 || !c.Number(at + 1, width, length)) return false;
    if (length > kLongSignature) return true;
    // Version and hashed length come first; a body too short to hold the class is no
    // revocation, and the class is never taken from the next packet.
    if (length < 3) return false;
    unsigned char signatureClass;
    if (!c.All(at + 1 + width + 2, &signatureClass, 1)) return false;
    return signatureClass == kKeyCompromiseClass;
}

// The owner trust byte after a key: a trust packet of length 1 is consumed and its byte
// returned. Anything else counts as trust 0; its first three bytes are handed back to the
// packet loop when they start with a packet tag, the end-of-file mark, or are all that is
// left, and are skipped otherwise.
unsigned char ReadOwnerTrust(Cursor& c) {
    unsigned char b[3];
    size_t got = c.Some(c.pos, b, 3);
    if (got == 3 && b[0] == kTagTrust && b[1] == 0x01) {
        c.pos += 3;
        return b[2];
    }
    bool handBack = got < 3 || b[0] == kEndOfFileMark || ((b[0] & 0x80) && b[0] != kTagTrust);
    if (!handBack) c.pos += 3;
    return 0;
}

// "0x%08lX" by hand: a million keys spend long in the C library's formatting.
std::string FormatKeyId(uint32_t id) {
    static const char kHex[] = "0123456789ABCDEF";
    char text[10] = {'0', 'x'};
    for (int i = 0; i < 8; ++i) text[2 + i] = kHex[(id >> (28 - 4 * i)) & 0xF];
    return std::string(text, sizeof text);
}

KeyRingEntry MessageRow(const char* text) {
    KeyRingEntry row;
    row.userId = text;
    row.kind = KeyKind::Revoked;
    return row;
}

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

} // namespace

std::string NameOnly(const std::string& userId) {
    size_t lt = userId.find('<');
    if (lt == std::string::npos || lt < 2) return userId;
    size_t end = lt;
    while (end > 0 && IsBlank(userId[end - 1])) --end;
    return userId.substr(0, end);
}

const char* TrustWord(unsigned trustByte) {
    unsigned t = trustByte & 7;
    if ((t & 7) == 7) return "Ultimate";
    if ((t & 6) == 6) return "Always";
    if ((t & 5) == 5) return "Usually";
    if (t & 1) return "Unknown";
    if (t & 2) return "Never";
    return "Undefined";
}

bool CKeyRingReader::ReadIntoList(KeyRingSink& list, KeyRingSource* source, bool namesOnly) const {
    return Read(list, source, namesOnly, true);
}

bool CKeyRingReader::ReadIntoCombo(KeyRingSink& combo, KeyRingSource* source, bool namesOnly) const {
    return Read(combo, source, namesOnly, false);
}

bool CKeyRingReader::Read(KeyRingSink& sink, KeyRingSource* source, bool namesOnly, bool listPath) const {
    sink.Clear();
    if (!source) {
        sink.Add(MessageRow(kKeyRingOpenError));
        return false;
    }

    // State of the latest key packet.
    std::string keyId, size, trust;
    KeyRingEntry row;  // one entry for every row, so that its texts keep their room
    bool isPublic = false, disabled = false, revoked = false;
    bool take = false;

    Cursor c(*source);
    auto fail = [&]() {
        if (listPath) sink.Clear();
        sink.Add(MessageRow(kKeyRingReadError));
        return false;
    };

    for (;;) {
        if (c.AtEnd()) return true;
        unsigned char tag;
        if (!c.All(c.pos, &tag, 1)) return fail();
        if (tag == kEndOfFileMark) return true;
        Packet packet = Classify(tag);
        if (packet == Packet::Unknown) return fail();
        size_t width = LengthWidth(tag);
        uint32_t length;
        if (width == 0 || !c.Number(c.pos + 1, width, length)) return fail();
        uint64_t body = c.pos + 1 + width;
        uint64_t bodyEnd = body + length;
        // A body that runs past the end of the file is a damaged ring, not its end.
        if (bodyEnd > c.size()) return fail();

        switch (packet) {
        case Packet::Key: {
            // Bit count at offset 8, key ID = the last four bytes of the modulus; both must
            // lie inside this packet.
            uint32_t bits, id;
            if (length < 10 || !c.Number(body + 8, 2, bits)) return fail();
            uint64_t idOffset = 6 + (uint64_t(bits) + 7) / 8;
            if (idOffset + 4 > length || !c.Number(body + idOffset, 4, id)) return fail();
            keyId = FormatKeyId(id);
            size = std::to_string(bits);
            isPublic = IsType(tag, kTagPublicKey);
            c.pos = bodyEnd;
            if (listPath) {
                revoked = isPublic && FollowedByRevocation(c, c.pos);
                unsigned char t = ReadOwnerTrust(c);
                disabled = (t & kDisabledBit) != 0;
                trust = isPublic ? TrustWord(t) : "n/a";
            }
            take = true;
            break;
        }
        case Packet::UserId: {
            // Only the first 255 bytes are shown; a longer ID comes in a longer length form.
            unsigned char text[255];
            size_t shown = length < sizeof text ? length : sizeof text;
            if (!c.All(body, text, shown)) return fail();
            c.pos = bodyEnd;
            if (allUserIds || take) {
                const void* nul = std::memchr(text, 0, shown);
                size_t n = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - text) : shown;
                row.userId.assign(reinterpret_cast<const char*>(text), n);
                if (namesOnly) row.userId = NameOnly(row.userId);
                row.keyId = keyId;
                row.size = size;
                if (listPath) {
                    row.trust = trust;
                    if (isPublic && revoked) row.kind = KeyKind::Revoked;
                    else if (disabled) row.kind = KeyKind::Disabled;
                    else if (isPublic) row.kind = KeyKind::Public;
                    else row.kind = KeyKind::Secret;
                } else {
                    row.kind = isPublic || keyId.empty() ? KeyKind::Public : KeyKind::Secret;
                }
                sink.Add(row);
            }
            take = false;
            break;
        }
        case Packet::Trust:
        case Packet::Skipped:
            c.pos = bodyEnd;
            break;
        case Packet::Unknown:
            return fail();
        }
    }
}

bool ReadKeyRingIntoList(KeyRingSink& list, const std::string& path, bool namesOnly, bool allUserIds) {
    CKeyRingReader reader;
    reader.allUserIds = allUserIds;
    std::unique_ptr<FileKeyRingSource> file = FileKeyRingSource::Open(path);
    return reader.ReadIntoList(list, file.get(), namesOnly);
}

bool ReadKeyRingIntoCombo(KeyRingSink& combo, const std::string& path, bool namesOnly, bool allUserIds) {
    CKeyRingReader reader;
    reader.allUserIds = allUserIds;
    std::unique_ptr<FileKeyRingSource> file = FileKeyRingSource::Open(path);
    return reader.ReadIntoCombo(combo, file.get(), namesOnly);
}
