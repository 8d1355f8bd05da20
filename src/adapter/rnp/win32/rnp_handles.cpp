/*
 * Holds today's ring pair in an RNP ffi and hands its contents out as the adapter's own records.
 * The constructor loads both files and sets the public ring's trust packets aside in trust_; Keys
 * builds a snapshot from the loaded keys; Save brings trust_ up to date, puts it back into the
 * public ring and replaces the files. Small owner types free RNP's buffers, wiping text and output
 * first. A second ffi, profile_, is kept only to ask for RNP's own hash rules.
 */
#include "adapter/rnp/win32/rnp_handles.h"

#include <windows.h>

#include <cstring>

#include "adapter/modern_data.h"
#include "adapter/rnp/win32/rnp_trust.h"
#include "adapter/win32/engine_process.h"
#include "common/win32/file_exists.h"

bool CopyPassPhrase(const std::string& pass, char buf[], size_t len) {
    // len includes the closing zero: a buffer of 256 takes 255 characters, and a longer pass
    // phrase is refused, not cut short.
    if (pass.size() >= len) return false;
    std::memcpy(buf, pass.data(), pass.size());
    buf[pass.size()] = '\0';
    return true;
}

RnpText::~RnpText() {
    if (!p_) return;
    rnp_buffer_clear(p_, std::strlen(p_));
    rnp_buffer_destroy(p_);
}

RnpInput::RnpInput(const std::string& data) {
    // The last argument makes RNP copy the bytes, so a caller may wipe its string at once, as
    // LoadFile does.
    rnp_input_from_memory(&in_, reinterpret_cast<const uint8_t*>(data.data()), data.size(), true);
}

RnpOutput::RnpOutput() { rnp_output_to_memory(&out_, 0); }

RnpOutput::~RnpOutput() {
    if (!out_) return;
    uint8_t* buf = nullptr;
    size_t len = 0;
    // With false RNP lends its own buffer instead of a copy, so this wipes the memory that really
    // held the data.
    if (rnp_output_memory_get_buf(out_, &buf, &len, false) == RNP_SUCCESS && buf) SecureZeroMemory(buf, len);
    rnp_output_destroy(out_);
}

// To be called once: the buffer is zeroed but keeps its length, so a second call would return that
// many zero bytes.
std::string RnpOutput::Take() {
    uint8_t* buf = nullptr;
    size_t len = 0;
    if (!out_ || rnp_output_memory_get_buf(out_, &buf, &len, false) != RNP_SUCCESS || !buf) return std::string();
    std::string data(reinterpret_cast<const char*>(buf), len);
    SecureZeroMemory(buf, len);
    return data;
}

// A photo (user attribute) is kept with the key but is no user ID: lists and questions skip it.
static bool IsUserId(rnp_uid_handle_t uid) {
    uint32_t type = 0;
    return rnp_uid_get_type(uid, &type) == RNP_SUCCESS && type == RNP_USER_ID;
}

// Turns a number that skips photos into RNP's own. With a user ID, a photo and a user ID, nth 1
// gives 2: the first lowers nth to 0, the photo leaves it alone, the third matches. Past the end
// it returns the full count, which corvane_rnp_certify_uid rejects as out of range.
size_t RnpUidIndex(rnp_key_handle_t key, size_t nth) {
    size_t uids = 0;
    rnp_key_get_uid_count(key, &uids);
    for (size_t i = 0; i < uids; ++i) {
        rnp_uid_handle_t uid = nullptr;
        if (rnp_key_get_uid_handle_at(key, i, &uid) != RNP_SUCCESS) continue;
        const bool counts = IsUserId(uid);
        rnp_uid_handle_destroy(uid);
        if (counts && nth-- == 0) return i;
    }
    return uids;
}

static void CountEncryptionKey(rnp_key_handle_t key, EncryptionKeys& found) {
    bool allows = false, valid = false;
    if (rnp_key_allows_usage(key, "encrypt", &allows) != RNP_SUCCESS || !allows) return;
    // Set before validity is looked at, so a key that may encrypt but has expired gives any
    // without usable.
    found.any = true;
    if (rnp_key_is_valid(key, &valid) == RNP_SUCCESS && valid) found.usable = true;
}

EncryptionKeys FindEncryptionKeys(rnp_key_handle_t key) {
    EncryptionKeys found;
    CountEncryptionKey(key, found);
    size_t subkeys = 0;
    rnp_key_get_subkey_count(key, &subkeys);
    for (size_t i = 0; i < subkeys; ++i) {
        RnpKey sub;
        if (rnp_key_get_subkey_at(key, i, sub.Out()) == RNP_SUCCESS) CountEncryptionKey(sub.Get(), found);
    }
    return found;
}

namespace {

// A missing or empty file counts as an empty ring and succeeds; a file that is there but cannot be
// read fails.
bool LoadFile(rnp_ffi_t ffi, const std::string& path, uint32_t flags, ModernTrust* trust = nullptr) {
    std::string data;
    if (!FileExists(path)) return true;
    if (!ReadWholeFile(path, data)) return false;
    if (data.empty()) return true;
    if (trust) data = TakeTrustPackets(data, *trust);
    RnpInput in(data);
    ZeroText(data);
    return in.Get() && rnp_load_keys(ffi, "GPG", in.Get(), flags) == RNP_SUCCESS;
}

bool SaveFile(rnp_ffi_t ffi, const std::string& path, uint32_t flags, const ModernTrust* trust = nullptr) {
    RnpOutput out;
    if (!out.Get() || rnp_save_keys(ffi, "GPG", out.Get(), flags) != RNP_SUCCESS) return false;
    std::string data = out.Take();
    if (trust) data = PutTrustPackets(data, *trust);
    // The new ring is written whole to a scratch file and then moved over the old one, so a failed
    // write leaves the old ring in place.
    const std::string staged = NewScratchFile(path);
    bool ok = !staged.empty() && WriteWholeFile(staged, data);
    ZeroText(data);
    if (ok) {
        // A moved file keeps its attributes, so the ring would otherwise inherit those of the
        // scratch file.
        SetFileAttributesA(staged.c_str(), FILE_ATTRIBUTE_NORMAL);
        ok = MoveFileExA(staged.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    }
    if (!ok) WipeScratchFile(staged);
    return ok;
}

// The key's user IDs with their certifications and RNP's check of each.
RingEntry Entry(rnp_key_handle_t key, const RingKey& view, CheckMarks& marks) {
    RingEntry e;
    e.info = view;
    size_t uids = 0;
    rnp_key_get_uid_count(key, &uids);
    for (size_t i = 0; i < uids; ++i) {
        RingUid u;
        RnpText text;
        rnp_uid_handle_t uid = nullptr;
        if (rnp_key_get_uid_handle_at(key, i, &uid) != RNP_SUCCESS) continue;
        if (!IsUserId(uid) || rnp_key_get_uid_at(key, i, text.Out()) != RNP_SUCCESS) {
            rnp_uid_handle_destroy(uid);
            continue;
        }
        u.text = text.Str();
        size_t sigs = 0;
        rnp_uid_get_signature_count(uid, &sigs);
        for (size_t j = 0; j < sigs; ++j) {
            rnp_signature_handle_t sig = nullptr;
            if (rnp_uid_get_signature_at(uid, j, &sig) != RNP_SUCCESS) continue;
            RingSig s;
            RnpText signer;
            rnp_signature_get_keyid(sig, signer.Out());
            rnp_signature_get_creation(sig, &s.time);
            s.signer = signer.Str();
            s.sigClass = SignatureClass(sig);
            const rnp_result_t valid = rnp_signature_is_valid(sig, 0);
            // The '-' stands for any failure other than a missing signer key, an expired
            // certification included. Two certifications with the same signer and second on one
            // user ID share a mark, and the later one sets it.
            marks[CheckMarkKey(view.keyId64, u.text, s.signer, s.time)] =
                valid == RNP_SUCCESS ? '!' : valid == RNP_ERROR_KEY_NOT_FOUND ? '?' : '-';
            u.sigs.push_back(s);
            rnp_signature_handle_destroy(sig);
        }
        rnp_uid_handle_destroy(uid);
        e.uids.push_back(u);
    }
    return e;
}

RingKey View(rnp_key_handle_t key) {
    RingKey k;
    RnpText id, fpr;
    // These start at zero and false because the results of the calls below are not checked: a
    // failed one leaves its default.
    uint32_t bits = 0, created = 0;
    bool revoked = false;
    rnp_key_get_keyid(key, id.Out());
    rnp_key_get_fprint(key, fpr.Out());
    rnp_key_get_bits(key, &bits);
    rnp_key_get_creation(key, &created);
    rnp_key_is_revoked(key, &revoked);
    k.keyId64 = id.Str();
    k.fingerprint = GroupedFingerprint(fpr.Str());
    k.bits = bits;
    k.created = created;
    k.revoked = revoked;
    size_t uids = 0;
    rnp_key_get_uid_count(key, &uids);
    for (size_t i = 0; i < uids; ++i) {
        RnpText uid;
        rnp_uid_handle_t handle = nullptr;
        if (rnp_key_get_uid_handle_at(key, i, &handle) != RNP_SUCCESS) continue;
        const bool counts = IsUserId(handle);
        rnp_uid_handle_destroy(handle);
        if (counts && rnp_key_get_uid_at(key, i, uid.Out()) == RNP_SUCCESS) k.userIds.push_back(uid.Str());
    }
    return k;
}

}  // namespace

ModernRings::ModernRings(const std::string& pubring, const std::string& secring, const TrustCounts& counts)
    : pub_(pubring), sec_(secring), counts_(counts) {
    if (rnp_ffi_create(&ffi_, "GPG", "GPG") != RNP_SUCCESS) {
        ffi_ = nullptr;
        return;
    }
    // Made separately because the rules of ffi_ are changed just below; this one keeps RNP's
    // defaults for WeakDataHash.
    if (rnp_ffi_create(&profile_, "GPG", "GPG") != RNP_SUCCESS) profile_ = nullptr;
    // The flag limits the exception to signatures over data: for signatures on keys RNP's own rule
    // on these hashes stays in force.
    for (const char* hash : {"MD5", "SHA1"})
        rnp_add_security_rule(ffi_, RNP_FEATURE_HASH_ALG, hash, RNP_SECURITY_OVERRIDE | RNP_SECURITY_VERIFY_DATA, 0,
                              RNP_SECURITY_DEFAULT);
    // The public ring goes first, and if it fails the secret ring is not read at all.
    loaded_ = LoadFile(ffi_, pub_, RNP_LOAD_SAVE_PUBLIC_KEYS, &trust_) && LoadFile(ffi_, sec_, RNP_LOAD_SAVE_SECRET_KEYS);
}

ModernRings::~ModernRings() {
    if (ffi_) rnp_ffi_destroy(ffi_);
    if (profile_) rnp_ffi_destroy(profile_);
}

// RNP's rules depend on the signature's time, so one hash can be acceptable for an old signature
// and weak for a newer one.
bool ModernRings::WeakDataHash(const std::string& hash, uint32_t time) const {
    uint32_t flags = RNP_SECURITY_VERIFY_DATA, level = RNP_SECURITY_DEFAULT;
    uint64_t from = 0;
    return profile_ &&
           rnp_get_security_rule(profile_, RNP_FEATURE_HASH_ALG, hash.c_str(), time, &flags, &from, &level) == RNP_SUCCESS &&
           level < RNP_SECURITY_DEFAULT;
}

ModernKeys ModernRings::Keys() const {
    ModernKeys keys;
    rnp_identifier_iterator_t it = nullptr;
    if (!ffi_ || rnp_identifier_iterator_create(ffi_, &it, "fingerprint") != RNP_SUCCESS) return keys;
    const char* fpr = nullptr;
    while (rnp_identifier_iterator_next(it, &fpr) == RNP_SUCCESS && fpr) {
        RnpKey key;
        bool primary = false, secret = false;
        if (rnp_locate_key(ffi_, "fingerprint", fpr, key.Out()) != RNP_SUCCESS || !key.Get()) continue;
        rnp_key_is_primary(key.Get(), &primary);
        // The iterator gives subkeys as well; they are reached through their primary key below, so
        // here they would be listed twice.
        if (!primary) continue;
        const RingKey view = View(key.Get());
        keys.publicKeys.push_back(view);
        keys.ring.keys.push_back(Entry(key.Get(), view, keys.marks));
        if (rnp_key_have_secret(key.Get(), &secret) == RNP_SUCCESS && secret) keys.secretKeys.push_back(view);
        size_t subkeys = 0;
        rnp_key_get_subkey_count(key.Get(), &subkeys);
        for (size_t i = 0; i < subkeys; ++i) {
            RnpKey sub;
            RnpText id;
            if (rnp_key_get_subkey_at(key.Get(), i, sub.Out()) == RNP_SUCCESS &&
                rnp_key_get_keyid(sub.Get(), id.Out()) == RNP_SUCCESS)
                keys.primaryOf[id.Str()] = view.keyId64;
        }
    }
    rnp_identifier_iterator_destroy(it);
    // Keys is const and works on a copy; Save repeats the step on trust_ itself, because that is
    // what gets written.
    ModernTrust trust = trust_;
    ApplyStoredTrust(keys, trust, counts_);
    return keys;
}

bool ModernRings::Locate(const std::string& keyId64, RnpKey& key) const {
    return ffi_ && rnp_locate_key(ffi_, "keyid", keyId64.c_str(), key.Out()) == RNP_SUCCESS && key.Get();
}

bool ModernRings::Save() {
    size_t secrets = 0;
    rnp_get_secret_key_count(ffi_, &secrets);
    ModernKeys keys = Keys();
    // Done after the keys have changed and before the public ring is written, so the stored trust
    // fits the keys saved with it.
    ApplyStoredTrust(keys, trust_, counts_);
    // The two files are replaced one after the other: if the secret ring fails, the public ring
    // has already been changed.
    if (!SaveFile(ffi_, pub_, RNP_LOAD_SAVE_PUBLIC_KEYS, &trust_)) return false;
    // No secret ring is created when there are no secret keys, but an existing one is rewritten
    // even then, so that a removed last key also leaves the disk.
    return (secrets == 0 && !FileExists(sec_)) || SaveFile(ffi_, sec_, RNP_LOAD_SAVE_SECRET_KEYS);
}
