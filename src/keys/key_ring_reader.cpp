#include "keys/key_ring_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "common/modern_ring_names.h"
#include "common/packet_header.h"
#include "common/sha1.h"
#include "keys/modern_key_packets.h"

const char kKeyRingOpenError[] = "Couldn't open keyring.";
const char kKeyRingReadError[] = "Error reading keyring.";

namespace {

constexpr unsigned char kTagPublicKey = 0x99;
constexpr unsigned char kTagSecretKey = 0x95;
constexpr unsigned char kTagUserId = 0xB4;
constexpr unsigned char kTagTrust = 0xB0;
constexpr unsigned char kTagSecretSubkey = 0x9C;
constexpr unsigned char kEndOfFileMark = 0x1A;
constexpr unsigned char kDisabledBit = 0x20;
constexpr unsigned char kKeyCompromiseClass = 0x20;
// Longer version 4 key bodies are not read (the fingerprint's length field has two bytes, and a
// secret part is a few kilobytes at most).
constexpr uint64_t kLongestModernKey = 0x20000;
// A signature this long right after a key is taken for a revocation without looking inside.
constexpr uint32_t kLongSignature = 290;

enum class Packet { Key, UserId, Trust, Signature, Subkey, Attribute, Skipped, Unknown };

bool IsSignatureTag(unsigned char tag) { return (tag & 0x7C) == 0x08; }
bool IsCommentTag(unsigned char tag) { return (tag & 0x7C) == 0x38; }
// The old-format packet type without its length form: rings filled from a key server may hold
// other length forms than the ones PGP writes (a key 0x98, a user ID 0xB5).
bool IsType(unsigned char tag, unsigned char pgpTag) { return (tag & 0xFC) == (pgpTag & 0xFC); }

// Old-format packets. Type 14, PGP 2.6's comment, is also today's public subkey; either way it
// gives no row.
Packet Classify(unsigned char tag) {
    if (IsType(tag, kTagPublicKey) || IsType(tag, kTagSecretKey)) return Packet::Key;
    if (IsType(tag, kTagUserId)) return Packet::UserId;
    if (tag == kTagTrust) return Packet::Trust;
    if (IsSignatureTag(tag)) return Packet::Signature;
    if (IsCommentTag(tag) || IsType(tag, kTagSecretSubkey)) return Packet::Subkey;
    return Packet::Unknown;
}

bool IsPublicKeyTag(unsigned char tag) {
    return (tag & 0xC0) == 0xC0 ? (tag & 0x3F) == kPacketPublicKey : IsType(tag, kTagPublicKey);
}

// New-format packets: every length is known, so a packet of any other type is passed over.
Packet ClassifyNewFormat(int tag) {
    switch (tag) {
    case 0: return Packet::Unknown;
    case kPacketPublicKey: case kPacketSecretKey: return Packet::Key;
    case kPacketPublicSubkey: case kPacketSecretSubkey: return Packet::Subkey;
    case kPacketUserId: return Packet::UserId;
    case kPacketUserAttribute: return Packet::Attribute;
    case kPacketSignature: return Packet::Signature;
    case kPacketTrust: return Packet::Trust;
    default: return Packet::Skipped;
    }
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
        const unsigned char* from = Shown(offset, count);
        if (!from) return source_.ReadAt(offset, out, count);
        std::memcpy(out, from, count);
        return count;
    }
    // Where count bytes at offset lie in the source's memory, or null when they do not lie there
    // one after the other (the caller then copies them with All).
    const unsigned char* Shown(uint64_t offset, size_t count) {
        if (offset >= size_ || count > size_ - offset || count == 0) return nullptr;
        if (offset < viewStart_ || offset - viewStart_ > viewLength_ || viewLength_ - (offset - viewStart_) < count) {
            viewLength_ = source_.View(offset, view_);
            viewStart_ = offset;
            if (viewLength_ > size_ - offset) viewLength_ = static_cast<size_t>(size_ - offset);
            if (viewLength_ < count) {
                viewLength_ = 0;
                return nullptr;
            }
        }
        return view_ + (offset - viewStart_);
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
    return Read(list, source, namesOnly, true, false);
}

bool CKeyRingReader::AppendToList(KeyRingSink& list, KeyRingSource* source, bool namesOnly) const {
    return Read(list, source, namesOnly, true, true);
}

bool CKeyRingReader::AppendToCombo(KeyRingSink& combo, KeyRingSource* source, bool namesOnly) const {
    return Read(combo, source, namesOnly, false, true);
}

bool CKeyRingReader::ReadIntoCombo(KeyRingSink& combo, KeyRingSource* source, bool namesOnly) const {
    return Read(combo, source, namesOnly, false, false);
}

namespace {

// A version 4 key read so far: its rows wait until the key ends, since the self-signature
// that tells its expiry follows its user IDs, and then until a few more keys have ended, so
// that their fingerprints are hashed side by side.
struct ModernKeyState {
    enum class Section { Key, UserId, Other };
    // A v4 certification that binds a user ID or the key itself: whether it is the key's own
    // is known once the fingerprint is.
    struct Binding {
        uint32_t created = 0;
        bool expires = false;
        uint32_t expiry = 0;
        unsigned char issuer[8] = {};
    };

    bool active = false;  // the latest key packet was a version 4 key
    bool skip = false;    // of an algorithm or form this reader cannot show: no rows
    bool isPublic = false;
    bool expectTrust = false;
    Section section = Section::Key;
    unsigned char keyId[8] = {};
    uint32_t created = 0;
    bool revoked = false;
    unsigned trustByte = 0;
    bool expires = false;
    uint32_t expiry = 0;
    uint32_t selfSignedAt = 0;
    bool selfSigned = false;
    std::string size;
    std::vector<unsigned char> hashed;  // what the fingerprint is the hash of
    std::vector<Binding> bindings;
    size_t bindingCount = 0;
    std::vector<KeyRingEntry> rows;
    size_t rowCount = 0;  // rows and bindings in use; the others keep their room

    void Start() {
        active = true;
        skip = false;
        expectTrust = true;
        section = Section::Key;
        revoked = false;
        trustByte = 0;
        expires = false;
        expiry = 0;
        selfSignedAt = 0;
        selfSigned = false;
        rowCount = 0;
        bindingCount = 0;
    }
    KeyRingEntry& NewRow() {
        if (rowCount == rows.size()) rows.emplace_back();
        return rows[rowCount++];
    }
    Binding& NewBinding() {
        if (bindingCount == bindings.size()) bindings.emplace_back();
        return bindings[bindingCount++];
    }
    // The fingerprint known: the key ID, the rows' key ID text, and the latest of the key's own
    // bindings, whose expiry counts.
    void Fingerprinted(const unsigned char (&fingerprint)[20]) {
        std::memcpy(keyId, fingerprint + 12, 8);
        for (size_t i = 0; i < rowCount; ++i) {
            if (i == 0) FingerprintText(fingerprint, rows[0].keyId);
            else rows[i].keyId = rows[0].keyId;
        }
        for (size_t i = 0; i < bindingCount; ++i) {
            const Binding& b = bindings[i];
            if (std::memcmp(b.issuer, keyId, 8) != 0 || (selfSigned && b.created < selfSignedAt)) continue;
            selfSigned = true;
            selfSignedAt = b.created;
            expires = b.expires;
            expiry = b.expiry;
        }
    }
    bool Expired(int64_t now) const { return expires && expiry != 0 && int64_t(created) + expiry <= now; }
};

// Keys of today's kind whose fingerprints are hashed at once.
constexpr size_t kFingerprintBatch = 64;
// Keys of today's kind whose rows wait together: while one group's fingerprints are hashed
// on a thread of their own, the next group is read.
constexpr size_t kFingerprintGroup = 4096;

void Fingerprint(ModernKeyState* keys, size_t count) {
    for (size_t from = 0; from < count; from += kFingerprintBatch) {
        const size_t n = count - from < kFingerprintBatch ? count - from : kFingerprintBatch;
        const unsigned char* messages[kFingerprintBatch];
        size_t sizes[kFingerprintBatch];
        unsigned char fingerprints[kFingerprintBatch][20];
        for (size_t k = 0; k < n; ++k) {
            messages[k] = keys[from + k].hashed.data();
            sizes[k] = keys[from + k].hashed.size();
        }
        Sha1::DigestEach(messages, sizes, n, fingerprints);
        for (size_t k = 0; k < n; ++k) keys[from + k].Fingerprinted(fingerprints[k]);
    }
}

// The thread that fingerprints a group of keys while the reader goes on; started with the
// first group, so that a small ring never starts it.
class GroupFingerprints {
public:
    ~GroupFingerprints() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    void Start(ModernKeyState* keys, size_t count) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            keys_ = keys;
            count_ = count;
            busy_ = true;
        }
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        else changed_.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !busy_; });
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return busy_ || stop_; });
            if (!busy_) return;
            lock.unlock();
            Fingerprint(keys_, count_);
            lock.lock();
            busy_ = false;
            changed_.notify_all();
        }
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    ModernKeyState* keys_ = nullptr;
    size_t count_ = 0;
    bool busy_ = false, stop_ = false;
};

}  // namespace

bool CKeyRingReader::Read(KeyRingSink& sink, KeyRingSource* source, bool namesOnly, bool listPath, bool append) const {
    if (!append) sink.Clear();
    if (!source) {
        if (!append) sink.Add(MessageRow(kKeyRingOpenError));
        return false;
    }
    const int64_t now = clock != 0 ? clock : static_cast<int64_t>(std::time(nullptr));

    // State of the latest key packet.
    std::string keyId, size, trust;
    KeyRingEntry row;  // one entry for every row, so that its texts keep their room
    bool isPublic = false, disabled = false, revoked = false;
    bool take = false;
    // The version 4 key being read is the first free one of its group; the other group, when
    // handed over, is being fingerprinted. Groups grow as keys come: a small ring costs little.
    std::vector<ModernKeyState> groups[2] = {std::vector<ModernKeyState>(1), std::vector<ModernKeyState>()};
    int group = 0;
    size_t waitingCount = 0, handedOver = 0;
    ModernKeyState* modern = &groups[0][0];
    auto nextFree = [&]() {
        std::vector<ModernKeyState>& keys = groups[group];
        if (waitingCount == keys.size()) {
            // Room for a few keys first, then for a whole group, so that keys are seldom moved.
            if (keys.size() == keys.capacity()) keys.reserve(keys.size() < 64 ? 64 : kFingerprintGroup);
            keys.emplace_back();
        }
        modern = &keys[waitingCount];
    };
    GroupFingerprints background;
    std::vector<unsigned char> copied;  // a version 4 key or signature body not shown by the source
    const unsigned char* piece = nullptr;
    size_t pieceLength = 0;

    Cursor c(*source);
    // The rows of fingerprinted keys.
    auto addRows = [&](std::vector<ModernKeyState>& keys, size_t count) {
        for (size_t k = 0; k < count; ++k) {
            ModernKeyState& key = keys[k];
            for (size_t i = 0; i < key.rowCount; ++i) {
                KeyRingEntry& r = key.rows[i];
                if (listPath) {
                    r.trust = key.isPublic ? TrustWord(key.trustByte) : "n/a";
                    if (key.isPublic && key.revoked) r.kind = KeyKind::Revoked;
                    else if (key.trustByte & kDisabledBit) r.kind = KeyKind::Disabled;
                    else if (key.isPublic && key.Expired(now)) r.kind = KeyKind::Expired;
                    else r.kind = key.isPublic ? KeyKind::ModernPublic : KeyKind::ModernSecret;
                } else {
                    // The drop-down refuses expired recipients too.
                    r.kind = !key.isPublic ? KeyKind::ModernSecret
                                           : key.Expired(now) ? KeyKind::Expired : KeyKind::ModernPublic;
                }
                sink.Add(r);
            }
        }
    };
    auto restartGroup = [&]() {
        waitingCount = 0;
        nextFree();
        modern->active = false;
        modern->rowCount = 0;
    };
    // The group handed over, once its fingerprints are there.
    auto addHandedOver = [&]() {
        if (handedOver == 0) return;
        background.Wait();
        addRows(groups[group ^ 1], handedOver);
        handedOver = 0;
    };
    // A full group goes to the thread; the other one, done by then, gives its rows and is read
    // into next.
    auto handOver = [&]() {
        addHandedOver();
        background.Start(groups[group].data(), waitingCount);
        handedOver = waitingCount;
        group ^= 1;
        restartGroup();
    };
    // The rows of every version 4 key that has ended, in their order (the key being read, if
    // any, is given up).
    auto addWaiting = [&]() {
        addHandedOver();
        if (waitingCount == 0) return;
        Fingerprint(groups[group].data(), waitingCount);
        addRows(groups[group], waitingCount);
        restartGroup();
    };
    // A version 4 key has ended: its rows wait with the others' (a key without rows needs no
    // fingerprint).
    auto flush = [&]() {
        if (!modern->active) return;
        if (modern->rowCount > 0) {
            if (++waitingCount == kFingerprintGroup) handOver();
            else nextFree();
        }
        modern->active = false;
        modern->rowCount = 0;
    };
    // Every row so far added to the sink.
    auto flushAll = [&]() {
        flush();
        addWaiting();
    };
    auto fail = [&]() {
        if (listPath && !append) {
            if (handedOver) background.Wait();
            handedOver = waitingCount = 0;
            sink.Clear();
        } else {
            flushAll();
        }
        modern->active = false;
        sink.Add(MessageRow(kKeyRingReadError));
        return false;
    };
    // The first bytes of a body (most at most), from the source's memory where it shows them.
    auto readPiece = [&](uint64_t at, uint64_t length, size_t most) {
        pieceLength = length < most ? static_cast<size_t>(length) : most;
        if (pieceLength == 0) {
            piece = nullptr;
            return true;
        }
        piece = c.Shown(at, pieceLength);
        if (piece) return true;
        copied.resize(pieceLength);
        piece = copied.data();
        return c.All(at, copied.data(), pieceLength);
    };

    for (;;) {
        if (c.AtEnd()) {
            flushAll();
            return true;
        }
        unsigned char tag;
        if (!c.All(c.pos, &tag, 1)) return fail();
        if (tag == kEndOfFileMark) {
            flushAll();
            return true;
        }
        Packet packet;
        uint64_t body, length;
        if ((tag & 0xC0) == 0xC0) {
            unsigned char head[6];
            PacketHeader h;
            if (!ParsePacketHeader(head, c.Some(c.pos, head, sizeof head), h)) return fail();
            packet = ClassifyNewFormat(h.tag);
            if (packet == Packet::Unknown) return fail();
            body = c.pos + h.headerLength;
            if (h.partial) {
                // Only data comes in pieces; a key, user ID or signature so sent is damage.
                if (packet != Packet::Skipped) return fail();
                uint64_t at = body + h.length;
                for (;;) {
                    if (at > c.size()) return fail();
                    unsigned char next[5];
                    uint64_t more;
                    size_t used;
                    bool partial;
                    if (!ParseNewFormatLength(next, c.Some(at, next, sizeof next), more, used, partial)) return fail();
                    at += used + more;
                    if (!partial) break;
                }
                if (at > c.size()) return fail();
                modern->expectTrust = false;
                c.pos = at;
                continue;
            }
            length = h.length;
        } else {
            packet = Classify(tag);
            if (packet == Packet::Unknown) return fail();
            size_t width = LengthWidth(tag);
            uint32_t oldLength;
            if (width == 0 || !c.Number(c.pos + 1, width, oldLength)) return fail();
            body = c.pos + 1 + width;
            length = oldLength;
        }
        uint64_t bodyEnd = body + length;
        // A body that runs past the end of the file is a damaged ring, not its end.
        if (bodyEnd > c.size()) return fail();

        unsigned char version = 0;
        if (packet == Packet::Key && length >= 1 && !c.All(body, &version, 1)) return fail();
        if (packet == Packet::Key && version >= 4) {
            flush();
            modern->Start();
            modern->isPublic = IsPublicKeyTag(tag);
            ModernKey key;
            // Later versions, unknown algorithms and keys whose numbers do not fit are passed over.
            auto readable = [&]() {
                if (version != 4 || length > kLongestModernKey || !readPiece(body, length, kLongestModernKey)) return false;
                if (!ParseModernKey(piece, pieceLength, key) || !key.known) return false;
                // A public key packet is hashed whole; of a secret one only its public part.
                size_t hashed = modern->isPublic ? pieceLength : key.publicLength;
                return ModernFingerprintInput(piece, hashed, modern->hashed);
            };
            if (!readable()) {
                modern->skip = true;
            } else {
                modern->created = key.created;
                modern->size = std::to_string(key.bits);
            }
            c.pos = bodyEnd;
            take = !modern->skip;
            continue;
        }

        bool expectTrust = modern->expectTrust;
        modern->expectTrust = false;
        switch (packet) {
        case Packet::Key: {
            flushAll();
            // Bit count at offset 8, key ID = the last four bytes of the modulus; both must
            // lie inside this packet.
            uint32_t bits, id;
            if (length < 10 || !c.Number(body + 8, 2, bits)) return fail();
            uint64_t idOffset = 6 + (uint64_t(bits) + 7) / 8;
            if (idOffset + 4 > length || !c.Number(body + idOffset, 4, id)) return fail();
            keyId = FormatKeyId(id);
            size = std::to_string(bits);
            isPublic = IsPublicKeyTag(tag);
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
            size_t shown = length < sizeof text ? static_cast<size_t>(length) : sizeof text;
            if (!c.All(body, text, shown)) return fail();
            c.pos = bodyEnd;
            if (modern->active) modern->section = ModernKeyState::Section::UserId;
            if (modern->active && modern->skip) break;
            if (allUserIds || take) {
                const void* nul = std::memchr(text, 0, shown);
                size_t n = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - text) : shown;
                KeyRingEntry& r = modern->active ? modern->NewRow() : row;
                r.userId.assign(reinterpret_cast<const char*>(text), n);
                if (namesOnly) r.userId = NameOnly(r.userId);
                if (modern->active) {
                    r.size = modern->size;
                    take = false;
                    break;
                }
                addWaiting();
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
            if (modern->active && expectTrust && length >= 1) {
                unsigned char t;
                if (!c.All(body, &t, 1)) return fail();
                modern->trustByte = t;
            }
            c.pos = bodyEnd;
            break;
        case Packet::Signature:
            if (modern->active && !modern->skip && modern->section != ModernKeyState::Section::Other) {
                if (!readPiece(body, length, 4096)) return fail();
                ModernSignature sig = ParseModernSignature(piece, pieceLength);
                bool atKey = modern->section == ModernKeyState::Section::Key;
                if (atKey && sig.signatureClass == kKeyCompromiseClass) modern->revoked = true;
                bool binds = (atKey && sig.signatureClass == 0x1F) ||
                             (!atKey && sig.signatureClass >= 0x10 && sig.signatureClass <= 0x13);
                if (sig.hasIssuer && binds && sig.version == 4) {
                    ModernKeyState::Binding& b = modern->NewBinding();
                    b.created = sig.created;
                    b.expires = sig.expires;
                    b.expiry = sig.keyExpiry;
                    std::memcpy(b.issuer, sig.issuer, 8);
                }
            }
            c.pos = bodyEnd;
            break;
        case Packet::Subkey:
        case Packet::Attribute:
            if (modern->active) modern->section = ModernKeyState::Section::Other;
            c.pos = bodyEnd;
            break;
        case Packet::Skipped:
            c.pos = bodyEnd;
            break;
        case Packet::Unknown:
            return fail();
        }
    }
}

// Today's keys follow PGP 2.6's from their own ring beside it, when there is one; a ring pair
// without it reads as it always did.
bool ReadKeyRingIntoList(KeyRingSink& list, const std::string& path, bool namesOnly, bool allUserIds) {
    CKeyRingReader reader;
    reader.allUserIds = allUserIds;
    std::unique_ptr<FileKeyRingSource> file = FileKeyRingSource::Open(path);
    if (!reader.ReadIntoList(list, file.get(), namesOnly)) return false;
    file = FileKeyRingSource::Open(ModernRingPath(path));
    return !file || reader.AppendToList(list, file.get(), namesOnly);
}

bool ReadKeyRingIntoCombo(KeyRingSink& combo, const std::string& path, bool namesOnly, bool allUserIds) {
    CKeyRingReader reader;
    reader.allUserIds = allUserIds;
    std::unique_ptr<FileKeyRingSource> file = FileKeyRingSource::Open(path);
    if (!reader.ReadIntoCombo(combo, file.get(), namesOnly)) return false;
    file = FileKeyRingSource::Open(ModernRingPath(path));
    return !file || reader.AppendToCombo(combo, file.get(), namesOnly);
}
