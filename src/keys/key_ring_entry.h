// One row of a key listing and the sink that receives the rows. Shared by the key list
// control, the user ID drop-down and the group editor.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Row kind; the values double as indices into the key image list, whose icons every
// window that shows keys loads in this order.
enum class KeyKind : int {
    Public = 0,   // public key, neither disabled nor revoked
    Disabled = 1, // trust byte has the disabled bit
    Revoked = 2,  // carries a key compromise certificate; also the icon of the message rows
    Secret = 3,   // from a secret key packet
    Group = 4,    // a recipient group row; the reader never produces it
    ModernPublic = 5,  // today's (version 4) public key, neither disabled, revoked nor expired
    ModernSecret = 6,  // today's secret key
    Expired = 7,       // today's key past the expiry date of its self-signature
};

// Today's keys are named by their whole fingerprint ("0x" and 40 hex digits) wherever a key
// is handed on, since their short key IDs can be forged; lists show the last 8 digits.
constexpr size_t kFingerprintIdLength = 42;
inline bool IsFingerprintId(std::string_view keyId) {
    return keyId.size() == kFingerprintIdLength && keyId[0] == '0' && keyId[1] == 'x';
}
// What a list shows of a key ID text: "0x" and the last 8 digits of a fingerprint, any other
// text as it is.
inline std::string ShownKeyId(std::string_view keyId) {
    if (!IsFingerprintId(keyId)) return std::string(keyId);
    return "0x" + std::string(keyId.substr(kFingerprintIdLength - 8));
}

// The kind a list names in words beside the icons (whose grey and red stand for disabled and
// revoked keys of either kind): "v4" for today's keys, "PGP 2.6" for the others, "" on rows
// without a key (groups, the reader's messages).
inline const char* KeyKindText(std::string_view keyId) {
    if (keyId.empty()) return "";
    return IsFingerprintId(keyId) ? "v4" : "PGP 2.6";
}

struct KeyRingEntry {
    std::string userId; // at most 255 bytes, taken as they are in the ring
    std::string keyId;  // "0x" and eight upper-case hex digits (40 for today's keys); empty on message rows
    std::string trust;  // trust word, "n/a" for secret keys; empty on message rows
    std::string size;   // modulus bit count in decimal; empty on message rows
    KeyKind kind = KeyKind::Public;
};

// What the reader feeds. The list control keeps every field; the drop-down keeps user ID
// and key ID only.
class KeyRingSink {
public:
    virtual ~KeyRingSink() = default;
    virtual void Clear() = 0;
    virtual void Add(const KeyRingEntry& entry) = 0;
};
