// Today's OpenPGP keys with RNP in this process: messages (encrypted to the key's encryption
// subkey with AES in integrity-protected data, signed with SHA-256), their reading and checking,
// and the key commands on today's ring pair. Reports, exit codes and output names are PGP 2.6's,
// from the same code as for PGP 2.6 keys.
#include <windows.h>

#include <json-c/json.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "adapter/modern_data.h"
#include "adapter/output_names.h"
#include "adapter/pgp_armor.h"
#include "adapter/pgp_report.h"
#include "adapter/pgp_ring_text.h"
#include "adapter/rnp/win32/rnp_certify.h"
#include "adapter/rnp/win32/rnp_handles.h"
#include "adapter/rnp/win32/rnp_trust.h"
#include "adapter/win32/console_input.h"
#include "adapter/win32/engine_process.h"
#include "adapter/win32/key_commands.h"
#include "adapter/win32/key_generation.h"
#include "common/modern_ring_names.h"
#include "common/win32/file_exists.h"

namespace {

// Every signature made here names this hash: messages, a new user ID's certification, a revocation
// and key generation. It is also handed to rnp_key_protect when a pass phrase is changed.
const char kHash[] = "SHA256";
const char kCipher[] = "AES256";
const char kCompression[] = "ZLIB";

// A key ring of views, for PGP 2.6's listing texts.
KeyRing ViewRing(const std::vector<RingKey>& keys, bool secret) {
    // The entries carry only the key's own fields, its user ID texts and the secret flag. Nothing
    // else of the ring is filled in, so the result is fit for display texts and not for writing
    // back.
    KeyRing ring;
    for (const RingKey& k : keys) {
        RingEntry e;
        e.secret = secret;
        e.info = k;
        for (const std::string& u : k.userIds) {
            RingUid uid;
            uid.text = u;
            e.uids.push_back(uid);
        }
        ring.keys.push_back(e);
    }
    return ring;
}

// The answer is empty when RNP sets no ID. The ID may be a subkey's, so Decrypt passes it through
// PrimaryOf before it is reported.
std::string RecipientId(rnp_recipient_handle_t r) {
    RnpText id;
    rnp_recipient_get_keyid(r, id.Out());
    return id.Str();
}

// One run's command on today's rings. The message methods and KeyCommand share rings_, the live
// RNP context that changes are made in, and keys_, a snapshot of it taken at construction and used
// to resolve user IDs. Changes stay in memory until rings_.Save(), so a command that fails before
// that call leaves the ring files as they were. The key commands call ReadyRings before they touch
// a ring.
class RnpSide : public AdapterSession, public MessageEngine {
public:
    // The order of initialisation matters. The session is moved into the base first, so the paths
    // and trust counts are read from the base's members and not from the emptied argument. rings_
    // must stay declared before keys_, because keys_ is read out of it.
    explicit RnpSide(AdapterSession&& session)
        : AdapterSession(std::move(session)),
          rings_(ModernRingPath(pubringPath_), ModernRingPath(secringPath_), r_.trustCounts),
          keys_(rings_.Keys()) {
        // RNP keeps this object's address for the callback, so the object must not move while the
        // context lives. The ring member cannot be copied, which keeps RnpSide from being copied
        // or moved either.
        if (rings_.Ffi()) rnp_ffi_set_pass_provider(rings_.Ffi(), &RnpSide::PassPhrase, this);
    }

    int Encrypt() override;
    int ClearSign() override;
    int SignDetached() override;
    int SignAttached() override;
    int Decrypt() override;
    int KeyCommand() override;

private:
    // Static because RNP calls a plain function pointer; the object comes back through the second
    // argument, as registered in the constructor.
    static bool PassPhrase(rnp_ffi_t, void* self, rnp_key_handle_t, const char*, char buf[], size_t len);
    bool ReadyRings();
    bool Signer(RnpKey& key);
    int SignError(rnp_result_t rc);
    enum class SignKind { Attached, Detached, Clear };
    bool SignFile(SignKind kind, std::string& result, int& code);
    int Add();
    int List();
    int Extract();
    int Remove();
    int Edit();
    int Revoke();
    int Generate();
    bool KeyNamed(int code, const RingKey*& found, RnpKey& key);
    // The key is one's own when the secret ring holds the same key ID. Edit and Revoke choose by
    // this between changing the key itself and changing only the local trust data about it.
    bool Own(const RingKey& key) const { return FindKeyById(keys_.secretKeys, key.keyId64) != nullptr; }

    ModernRings rings_;
    ModernKeys keys_;
    // Counts the callback's calls over the object's whole life and is not reset between
    // operations. SignError also reads it, to know whether a pass phrase was ever asked for.
    int asked_ = 0;
    bool lineOpen_ = false;  // the last line printed is not ended yet
};

// The pass phrase as PGP takes it: PGPPASS or -z, else typed without echo (not in batch mode).
bool RnpSide::PassPhrase(rnp_ffi_t, void* ctx, rnp_key_handle_t, const char*, char buf[], size_t len) {
    RnpSide* self = static_cast<RnpSide*>(ctx);
    // The count goes up before the test, so the first call sees 1 and goes on, and a second sees 2
    // and is refused, whichever key it is for. Returning false tells RNP that there is no pass
    // phrase.
    if (++self->asked_ > 1) return false;   // one try, as PGP makes in batch runs
    std::string typed;
    const std::string* pass = &self->pass_;
    if (!self->hasPass_) {
        if (self->r_.batch) return false;
        // Text still waiting in stdout's buffer has to appear before the prompt does.
        std::fflush(stdout);
        if (!ReadHidden("\nYou need a pass phrase to unlock your secret key.\nEnter pass phrase: ", typed)) return false;
        pass = &typed;
    }
    // The pointer leads either to the session's pass phrase or to the typed one. Only the typed
    // copy is wiped here, whether it fitted or not; the session's stays for later use.
    const bool fits = CopyPassPhrase(*pass, buf, len);
    ZeroText(typed);
    return fits;
}

bool RnpSide::ReadyRings() {
    // Ok() needs both a context and loaded rings. Commands ask this before changing anything, so a
    // ring that failed to load is never saved over with what little was read.
    if (rings_.Ok()) return true;
    std::printf("\n\aKey ring '%s' cannot be read; it is left as it is.\n", rings_.PublicPath().c_str());
    return false;
}

// Chooses the signing key from the -u name or the default, prints what was resolved, and leaves
// the located handle in key. No pass phrase is asked here: RNP asks through the callback when the
// operation runs.
bool RnpSide::Signer(RnpKey& key) {
    PgpText s;
    std::string id;
    if (!ResolveSigner(r_.signer, keys_.secretKeys, rings_.SecretPath(), id, s)) {
        std::fputs(s.out.c_str(), stdout);
        return false;
    }
    std::fputs(s.out.c_str(), stdout);
    // Remembers whether the resolver's text stopped in mid-line, so that the next text printed
    // knows whether it must end that line first.
    lineOpen_ = !s.out.empty() && s.out.back() != '\n';
    const RingKey* k = FindKeyById(keys_.secretKeys, id);
    if (!hasPass_ && k) {
        // With no line open the first character of the text is skipped; with one open the text is
        // printed whole. Since the lines are printed in full afterwards, the open mark is cleared.
        std::fputs(SignerKeyLines(*k).c_str() + (lineOpen_ ? 0 : 1), stdout);
        lineOpen_ = false;
    }
    if (!rings_.Locate(id, key)) return false;
    // A revoked or expired key is refused for what it is, not as a wrong pass phrase.
    bool revoked = false, expired = false;
    uint32_t till = 0;
    rnp_key_is_revoked(key.Get(), &revoked);
    rnp_key_is_expired(key.Get(), &expired);
    if (!revoked && !expired) return true;
    rnp_key_valid_till(key.Get(), &till);
    // Revocation is named first when both hold. The expiry date is worked out in either case but
    // shown only for a key that is expired and not revoked.
    std::printf("\n\aThis key %s: it makes no more signatures.\nSignature error\n%s",
                revoked ? "has been revoked" : ("expired on " + PgpDate(till)).c_str(), kUsageHint);
    lineOpen_ = false;
    return false;
}

// Once the pass phrase callback has run, any failure is told as a failed signature with that pass
// phrase, whatever code RNP gives; without it only the three listed codes are. The exit code is
// the same on both paths, so callers can return the result directly.
int RnpSide::SignError(rnp_result_t rc) {
    if (rc == RNP_ERROR_BAD_PASSWORD || rc == RNP_ERROR_NO_SUITABLE_KEY || rc == RNP_ERROR_KEY_NOT_FOUND ||
        asked_ > 0)
        std::fputs(SignedText(false, lineOpen_).c_str(), stdout);
    else
        std::printf("\n\aSignature error\n%s", kUsageHint);
    lineOpen_ = false;
    return kExitSignature;
}

// Works in a fixed order: read the file, resolve the recipients, refuse unusable keys, ask for
// approval, pick the signer, and only then build the RNP operation. The output is collected in
// memory and reaches the disk after the whole operation has succeeded.
int RnpSide::Encrypt() {
    std::string input;
    if (!ReadWholeFile(r_.file, input)) return Fail(MissingFileText(r_.file), kExitFileNotFound);
    if (!ReadyRings()) return kExitEncrypt;
    std::vector<std::string> ids;
    PgpText text;
    if (!ResolveRecipients(r_.userIds, keys_.publicKeys, rings_.PublicPath(), ids, text))
        return Fail(text.out, text.exitCode);
    std::fputs(text.out.c_str(), stdout);
    // A key that expired, or whose encryption subkeys did or are gone, is refused with that reason,
    // before anything is written.
    for (const std::string& id : ids) {
        RnpKey key;
        bool expired = false;
        uint32_t till = 0;
        // An ID that cannot be located is passed over here without a message; the loop that adds
        // recipients meets it again and turns it into RNP_ERROR_KEY_NOT_FOUND, which stops the
        // encryption.
        if (!rings_.Locate(id, key)) continue;
        // If RNP cannot tell, the key is treated as not expired and the decision rests on its
        // encryption keys alone.
        if (rnp_key_is_expired(key.Get(), &expired) != RNP_SUCCESS) expired = false;
        const EncryptionKeys enc = FindEncryptionKeys(key.Get());
        if (!expired && enc.usable) continue;
        rnp_key_valid_till(key.Get(), &till);
        // The reasons are tried from the broadest down. For example, a valid key whose only
        // encryption subkey has expired gives any = true and usable = false, and so the middle
        // text; a key that never had such a subkey gives any = false and the last one.
        const std::string why = expired    ? " expired on " + PgpDate(till) + "."
                                : enc.any  ? " can no longer encrypt: its encryption subkey expired or was revoked."
                                           : " is for signatures only: it has no encryption subkey.";
        const RingKey* k = FindKeyById(keys_.publicKeys, id);
        return Fail("\n\aSorry, the key of \"" + (k && !k->userIds.empty() ? k->userIds[0] : id) + "\"" + why +
                        "\nThis user will not be able to decrypt this message.\n\aEncryption error\n" + kUsageHint,
                    kExitRsaEncrypt);
    }
    // Approval comes before the signer is chosen, so a refusal here ends the run before any pass
    // phrase is asked for.
    if (!ApproveRecipients(rings_, keys_, r_.userIds, ids, r_.batch))
        return Fail("\n\aEncryption error\n" + std::string(kUsageHint), kExitRsaEncrypt);
    RnpKey signer;
    if (r_.sign && !Signer(signer)) return kExitSignature;
    if (r_.text) input = CanonicalText(input);
    RnpInput in(input);
    // RNP holds its own copy of the plaintext by now, so the caller's can be wiped before the
    // operation runs.
    ZeroText(input);
    RnpOutput out;
    rnp_op_encrypt_t op = nullptr;
    // From here each step runs only while rc is still RNP_SUCCESS, so the first failure is the one
    // kept to the end. op may be set or null at that point, hence the test before it is destroyed.
    rnp_result_t rc = rnp_op_encrypt_create(&op, rings_.Ffi(), in.Get(), out.Get());
    for (const std::string& id : ids) {
        RnpKey key;
        if (rc == RNP_SUCCESS)
            rc = rings_.Locate(id, key) ? rnp_op_encrypt_add_recipient(op, key.Get()) : rnp_result_t(RNP_ERROR_KEY_NOT_FOUND);
    }
    if (rc == RNP_SUCCESS && r_.sign) rc = rnp_op_encrypt_add_signature(op, signer.Get(), nullptr);
    if (rc == RNP_SUCCESS) rc = rnp_op_encrypt_set_hash(op, kHash);
    if (rc == RNP_SUCCESS) rc = rnp_op_encrypt_set_cipher(op, kCipher);
    // Turns off AEAD encryption, so that the message is written as integrity-protected data with a
    // modification detection code, which Decrypt requires of messages that are not AEAD.
    if (rc == RNP_SUCCESS) rc = rnp_op_encrypt_set_aead(op, "None");
    if (rc == RNP_SUCCESS) rc = rnp_op_encrypt_set_compression(op, kCompression, 6);
    if (rc == RNP_SUCCESS) rc = rnp_op_encrypt_set_file_name(op, FileNamePart(r_.file).c_str());
    // The time stored in the message is the moment of encryption, not the input file's own date.
    if (rc == RNP_SUCCESS) rc = rnp_op_encrypt_set_file_mtime(op, static_cast<uint32_t>(std::time(nullptr)));
    if (rc == RNP_SUCCESS) rc = rnp_op_encrypt_execute(op);
    if (op) rnp_op_encrypt_destroy(op);
    if (rc != RNP_SUCCESS) {
        // When a signature was asked for, every failure of the combined operation is reported as a
        // signing failure with the signature exit code.
        if (r_.sign) return SignError(rc);
        return Fail("\n\aEncryption error\n" + std::string(kUsageHint), kExitEncrypt);
    }
    if (r_.sign) std::fputs(SignedText(true, lineOpen_).c_str(), stdout);
    lineOpen_ = false;
    std::string cipher = out.Take();
    const std::string name = CryptOutputName(r_.file, r_.output, r_.armor, false);
    if (!WriteMessage(name, cipher, r_.hasComment ? &r_.comment : nullptr, ".\nCiphertext file: ")) return kExitOutputExists;
    return kExitOk;
}

// The file signed as asked; false (PGP's error printed, code set) when it could not be.
bool RnpSide::SignFile(SignKind kind, std::string& result, int& code) {
    std::string input;
    // Set before anything can fail, so that each later return of false carries the signature exit
    // code; only a missing input file replaces it.
    code = kExitSignature;
    if (!ReadWholeFile(r_.file, input)) {
        code = Fail(MissingFileText(r_.file), kExitFileNotFound);
        return false;
    }
    RnpKey signer;
    if (!ReadyRings() || !Signer(signer)) return false;
    // Only an attached signature with text mode asked for has its input converted here. Clear and
    // detached signatures hand the file's bytes to RNP as they were read.
    if (kind == SignKind::Attached && r_.text) input = CanonicalText(input);
    RnpInput in(input);
    ZeroText(input);
    RnpOutput out;
    rnp_op_sign_t op = nullptr;
    rnp_result_t rc = kind == SignKind::Clear      ? rnp_op_sign_cleartext_create(&op, rings_.Ffi(), in.Get(), out.Get())
                      : kind == SignKind::Detached ? rnp_op_sign_detached_create(&op, rings_.Ffi(), in.Get(), out.Get())
                                                   : rnp_op_sign_create(&op, rings_.Ffi(), in.Get(), out.Get());
    if (rc == RNP_SUCCESS) rc = rnp_op_sign_add_signature(op, signer.Get(), nullptr);
    if (rc == RNP_SUCCESS) rc = rnp_op_sign_set_hash(op, kHash);
    // Compression, file name and time belong to the packets that wrap the data itself. A detached
    // or clear signature carries no such wrapped data, so these settings are made for the attached
    // kind alone.
    if (kind == SignKind::Attached) {
        if (rc == RNP_SUCCESS) rc = rnp_op_sign_set_compression(op, kCompression, 6);
        if (rc == RNP_SUCCESS) rc = rnp_op_sign_set_file_name(op, FileNamePart(r_.file).c_str());
        if (rc == RNP_SUCCESS) rc = rnp_op_sign_set_file_mtime(op, static_cast<uint32_t>(std::time(nullptr)));
    }
    if (rc == RNP_SUCCESS) rc = rnp_op_sign_execute(op);
    if (op) rnp_op_sign_destroy(op);
    if (rc != RNP_SUCCESS) {
        SignError(rc);
        return false;
    }
    std::fputs(SignedText(true, lineOpen_).c_str(), stdout);
    lineOpen_ = false;
    // The result is filled only after success; on each failing path the caller's string is left
    // untouched and code says what to return.
    result = out.Take();
    return true;
}

int RnpSide::ClearSign() {
    std::string text;
    int code;
    if (!SignFile(SignKind::Clear, text, code)) return code;
    // The armor argument is true whatever the user asked, because a clear-signed message is text
    // in any case. RNP writes the whole message, and PgpArmorHeaders only deals with its header
    // lines and the optional comment.
    const std::string name = CryptOutputName(r_.file, r_.output, true, false);
    if (!WriteOutput(name, PgpArmorHeaders(text, r_.hasComment ? &r_.comment : nullptr), false))
        return kExitOutputExists;
    std::printf("\nClear signature file: %s\n", name.c_str());
    return kExitOk;
}

int RnpSide::SignDetached() {
    std::string signature;
    int code;
    if (!SignFile(SignKind::Detached, signature, code)) return code;
    const std::string name = CryptOutputName(r_.file, r_.output, r_.armor, true);
    // RNP was not asked for armor, so the signature comes back as binary packets and is wrapped
    // here only if armor was requested.
    if (!WriteOutput(name, r_.armor ? ArmorBlock(signature, "SIGNATURE", nullptr) : signature, false))
        return kExitOutputExists;
    std::printf("\nSignature file: %s\n", name.c_str());
    return kExitOk;
}

int RnpSide::SignAttached() {
    std::string packets;
    int code;
    if (!SignFile(SignKind::Attached, packets, code)) return code;
    const std::string name = CryptOutputName(r_.file, r_.output, r_.armor, false);
    if (!WriteMessage(name, packets, nullptr, "\nSignature file: ")) return kExitOutputExists;
    return kExitOk;
}

// What RNP found, in the engine report PGP 2.6's texts are made from.
void ReportSignatures(rnp_op_verify_t op, const ModernRings& rings, const ModernKeys& keys, EngineReport& rep) {
    // Adds one entry to the report for each signature RNP can hand out; one it cannot is skipped.
    // The operation should have been executed first, since the statuses are read and not computed
    // here.
    size_t count = 0;
    rnp_op_verify_get_signature_count(op, &count);
    for (size_t i = 0; i < count; ++i) {
        rnp_op_verify_signature_t sig = nullptr;
        if (rnp_op_verify_get_signature_at(op, i, &sig) != RNP_SUCCESS) continue;
        EngineSignature s;
        const rnp_result_t status = rnp_op_verify_signature_get_status(sig);
        // A signature past its own expiry time still matched the data, so it counts as Good. A
        // missing key is kept apart from a mismatch, and every other status is Bad.
        s.kind = status == RNP_SUCCESS || status == RNP_ERROR_SIGNATURE_EXPIRED ? EngineSignature::Good
                 : status == RNP_ERROR_KEY_NOT_FOUND                          ? EngineSignature::NoKey
                                                                              : EngineSignature::Bad;
        uint32_t created = 0, expires = 0;
        rnp_op_verify_signature_get_times(sig, &created, &expires);
        s.time = created;
        RnpText hash;
        rnp_op_verify_signature_get_hash(sig, hash.Out());
        // Only a Good signature can become Weak, so a Bad one is never softened. For example, a
        // matching SHA-1 signature that RNP's profile calls insecure at its creation time is
        // reported as Weak, with the hash name kept for the text.
        if (s.kind == EngineSignature::Good && rings.WeakDataHash(hash.Str(), created)) {
            s.kind = EngineSignature::Weak;
            s.hash = hash.Str();
        }
        rnp_signature_handle_t handle = nullptr;
        if (rnp_op_verify_signature_get_handle(sig, &handle) == RNP_SUCCESS && handle) {
            RnpText id;
            rnp_signature_get_keyid(handle, id.Out());
            // A signature may come from a signing subkey, while the ring's texts go by primary
            // keys, so the ID is mapped first. Without a handle the key ID stays empty.
            s.keyId64 = keys.PrimaryOf(id.Str());
            rnp_signature_handle_destroy(handle);
        }
        rep.signatures.push_back(s);
    }
}

// Serves encrypted, signed, clear-signed and detached input. RNP's findings are gathered in an
// EngineReport, DecryptText turns that into the message and exit code, and the plaintext is
// written only if the findings allow it.
int RnpSide::Decrypt() {
    std::string input;
    if (!ReadWholeFile(r_.file, input)) return Fail(MissingFileText(r_.file), kExitFileNotFound);
    if (!ReadyRings()) return kExitDecrypt;
    DecryptContext c;
    c.pubring = keys_.publicKeys;
    c.secring = keys_.secretKeys;
    c.pubringName = rings_.PublicPath();
    c.batch = r_.batch;
    c.signatureFile = r_.file;
    // The reader is given a function to open files by name, so that a message spread over several
    // files can be completed from the others.
    PgpInput in = ReadPgpInput(input, r_.file, [](const std::string& name, std::string& data) {
        return ReadWholeFile(name, data);
    });
    std::fputs(in.text.c_str(), stdout);
    if (in.kind == PgpInput::NotPgp || in.kind == PgpInput::BadArmor) return kExitNotPgpFile;
    // Armored and multi-part input has already been decoded into in.data; otherwise the file's own
    // bytes are used.
    const std::string packets = in.kind == PgpInput::Armored || in.kind == PgpInput::MultiPart ? in.data : input;
    std::string signedFile = r_.secondFile;
    // With no second file named, a file of bare signatures is matched to its neighbour. For
    // example, letter.txt.sig is checked against letter.txt if that exists; if it does not, the
    // input goes on as an ordinary message.
    if (signedFile.empty() && in.kind != PgpInput::ClearSigned && OnlySignatures(packets) && HasExtension(r_.file) &&
        FileExists(NameStem(r_.file)))
        signedFile = NameStem(r_.file);
    EngineReport rep;
    rnp_op_verify_t op = nullptr;
    RnpOutput out;
    rnp_result_t rc;
    if (!signedFile.empty()) {
        if (!FileExists(signedFile)) return Fail(MissingFileText(signedFile), kExitFileNotFound);
        std::string data;
        ReadWholeFile(signedFile, data);
        RnpInput text(data), signature(packets);
        c.detached = true;
        c.signedFile = signedFile;
        // The data comes first and the signature second. rc only decides whether to execute: the
        // verdict is drawn from the status of each signature in the report, and Fail here prints
        // good results as well as bad ones.
        rc = rnp_op_verify_detached_create(&op, rings_.Ffi(), text.Get(), signature.Get());
        if (rc == RNP_SUCCESS) rc = rnp_op_verify_execute(op);
        if (op) ReportSignatures(op, rings_, keys_, rep);
        if (op) rnp_op_verify_destroy(op);
        PgpText t = DecryptText(rep, c);
        return Fail(t.out, t.exitCode);
    }
    // For a clear-signed file RNP needs the text together with its signature block, so the whole
    // input is passed on.
    RnpInput message(in.kind == PgpInput::ClearSigned ? input : packets);
    ZeroText(input);
    rc = rnp_op_verify_create(&op, rings_.Ffi(), message.Get(), out.Get());
    if (rc == RNP_SUCCESS) rc = rnp_op_verify_execute(op);
    bool integrity = true;
    // The operation can hold recipients and signatures even after execute failed, and those are
    // what the user must be told, for instance which key a message is for. So it is read whenever
    // it exists, not only on success.
    if (op) {
        size_t recipients = 0, symenc = 0;
        rnp_op_verify_get_recipient_count(op, &recipients);
        rnp_op_verify_get_symenc_count(op, &symenc);
        for (size_t i = 0; i < recipients; ++i) {
            rnp_recipient_handle_t r = nullptr;
            if (rnp_op_verify_get_recipient_at(op, i, &r) == RNP_SUCCESS)
                rep.encryptedTo.push_back(keys_.PrimaryOf(RecipientId(r)));
        }
        // A message that has both key recipients and a pass phrase counts as encrypted to keys:
        // recipients = 1 and symenc = 1 gives symmetric = false.
        rep.symmetric = recipients == 0 && symenc > 0;
        RnpText mode, cipher;
        bool valid = false;
        rnp_op_verify_get_protection_info(op, mode.Out(), cipher.Out(), &valid);
        const bool encrypted = recipients > 0 || symenc > 0;
        // Without the session key (no secret key, a wrong pass phrase) nothing was checked yet.
        const bool locked = rc == RNP_ERROR_BAD_PASSWORD || rc == RNP_ERROR_NO_SUITABLE_KEY;
        // Plain signed data passes, having no encryption layer to check. Encrypted data passes
        // with mode cfb-mdc and valid = true, fails with cfb whatever valid says, and fails in any
        // mode when valid is false. A locked message is let through so that the missing key or
        // pass phrase is reported instead.
        integrity = !encrypted || locked || (mode.Str() != "cfb" && valid);
        RnpText name;
        uint32_t mtime = 0;
        if (rnp_op_verify_get_file_info(op, name.Out(), &mtime) == RNP_SUCCESS) rep.literalName = name.Str();
        ReportSignatures(op, rings_, keys_, rep);
        // A signature that does not verify makes RNP return an error although the content was
        // read. The message therefore counts as opened when the error is that one, or when
        // signatures were found at all.
        const bool opened = rc == RNP_SUCCESS || rc == RNP_ERROR_SIGNATURE_INVALID || !rep.signatures.empty();
        rep.decryptionOkay = encrypted && opened && integrity;
        rep.plaintext = opened;
        rnp_op_verify_destroy(op);
    }
    // This comes before any report or file name is made. RNP may already have produced some text
    // by now; it is taken out and wiped, so none of it reaches a file.
    if (!integrity) {
        std::string plain = out.Take();
        ZeroText(plain);
        return Fail("\n\aThis message's integrity check failed, or it has none: it may have been changed.\n"
                    "No output file produced.\n", kExitDecrypt);
    }
    if (rep.symmetric && !rep.decryptionOkay) rep.decryptionFailed = true;
    // Neither encrypted nor signed, as with a file that holds only packed data: there is nothing
    // for this command to vouch for, and the report says so.
    if (rep.encryptedTo.empty() && !rep.symmetric && rep.signatures.empty()) rep.noData = true;
    const std::string outName = DecryptOutputName(r_.file, r_.output, r_.keepName, rep.literalName);
    c.outputName = outName;
    PgpText t = DecryptText(rep, c);
    std::fputs(t.out.c_str(), stdout);
    // Text is written if decryption succeeded, or if the message was signed and not encrypted. The
    // second case covers a bad signature or an unknown signer too: the user gets the text along
    // with the warning already printed.
    const bool produced = rep.decryptionOkay || (!rep.signatures.empty() && rep.encryptedTo.empty() && !rep.symmetric);
    std::string plain = out.Take();
    if (!produced) {
        ZeroText(plain);
        return t.exitCode;
    }
    const bool placed = WriteOutput(outName, plain, true);
    ZeroText(plain);
    // The exit code of the report stands, so a bad signature is still signalled after its text was
    // written; only a failure to place the file overrides it.
    return placed ? t.exitCode : kExitOutputExists;
}

// Serves the view, fingerprint and check commands. It reads the snapshot alone and never saves, so
// the rings are not changed. An empty user ID is passed on when none was given.
int RnpSide::List() {
    if (!ReadyRings()) return kExitKeyView;
    const std::string userId = r_.userIds.empty() ? std::string() : r_.userIds[0];
    PgpText t = r_.action == PgpAction::KeyCheck
                    ? RingCheckText(keys_.ring, keys_.marks, rings_.PublicPath(), userId)
                    : RingListingText(keys_.ring, rings_.PublicPath(), userId, r_.action == PgpAction::KeyFingerprint,
                                      r_.verbose);
    std::fputs(t.out.c_str(), stdout);
    return t.exitCode;
}

int RnpSide::Extract() {
    const std::string userId = r_.userIds.empty() ? std::string() : r_.userIds[0];
    if (!ReadyRings()) return kExitKeyExtract;
    const RingKey* found = FindKeyByUserId(keys_.publicKeys, userId);
    RnpKey key;
    if (!found || !rings_.Locate(found->keyId64, key))
        return Fail("\n\aKey matching userid '" + userId + "' not found in file '" + rings_.PublicPath() + "'.\n",
                    kExitKeyExtract);
    RnpOutput out;
    // The secret flag is never set, so one's own key is exported without its secret part. The
    // subkeys go along because the encryption key is among them.
    uint32_t flags = RNP_KEY_EXPORT_PUBLIC | RNP_KEY_EXPORT_SUBKEYS | (r_.armor ? RNP_KEY_EXPORT_ARMORED : 0);
    if (rnp_key_export(key.Get(), out.Get(), flags) != RNP_SUCCESS)
        return Fail("\n\aKey extract error.\n", kExitKeyExtract);
    const std::string text = out.Take();
    std::string name = r_.secondFile;
    if (name.empty()) {
        // Without a file name the key goes to standard output and nothing else is printed, so that
        // the output holds the key alone.
        std::fwrite(text.data(), 1, text.size(), stdout);
        return kExitOk;
    }
    // With armor, key and key.gpg both become key.asc, while key.ASC is kept, as the comparison
    // ignores case. Without armor, key becomes key.gpg and key.bin is kept.
    if (r_.armor && !(name.size() >= 4 && FoldAnsiText(name.substr(name.size() - 4)) == ".asc"))
        name = (HasExtension(name) ? NameStem(name) : name) + ".asc";
    else if (!HasExtension(name))
        name += ".gpg";
    std::printf("\nExtracting from key ring: '%s', userid \"%s\".\n", rings_.PublicPath().c_str(), userId.c_str());
    // An existing file is never overwritten in a batch run, since nobody is there to answer.
    if (FileExists(name) && (r_.batch || !AskYes("\nOutput file '" + name + "' already exists.  Overwrite (y/N)? ")))
        return Fail("\n\aOutput file '" + name + "' already exists.\n", kExitOutputExists);
    if (!WriteWholeFile(name, text)) return Fail("\n\aCan't create output file '" + name + "'\n", kExitKeyExtract);
    const KeyRing ring = ViewRing({*found}, false);
    std::printf("\n%s", KeyForUserIdText(ring.keys[0]).c_str());
    if (r_.armor) std::printf("\nTransport armor file: %s\n", name.c_str());
    std::printf("\nKey extracted to file '%s'.\n", name.c_str());
    return kExitOk;
}

// What an import did to one key, from RNP's report: "new", "updated", "unchanged" or "none".
struct Imported {
    std::string fingerprint, publicPart, secretPart;
};

// Of keys: "keys" and "fingerprint"; of signatures: "sigs" and "signer fingerprint" (their key).
std::vector<Imported> ReadImportReport(const std::string& json, const char* list = "keys",
                                       const char* key = "fingerprint") {
    // Text that is not valid JSON, or that has no such list, gives an empty result. A field
    // missing from an entry becomes an empty string, which matches none of the states Add looks
    // for.
    std::vector<Imported> out;
    json_object* root = json_tokener_parse(json.c_str());
    json_object* keys = nullptr;
    if (root && json_object_object_get_ex(root, list, &keys) && json_object_is_type(keys, json_type_array)) {
        for (size_t i = 0; i < json_object_array_length(keys); ++i) {
            json_object* k = json_object_array_get_idx(keys, i);
            auto field = [&](const char* name) {
                json_object* v = nullptr;
                return json_object_object_get_ex(k, name, &v) ? std::string(json_object_get_string(v)) : std::string();
            };
            out.push_back({field(key), field("public"), field("secret")});
        }
    }
    // The root owns the list and its entries, which were only borrowed above. Releasing it frees
    // them all, so the strings had to be copied first.
    if (root) json_object_put(root);
    return out;
}

// The file is imported into the RNP context in memory, the report is counted by primary key, and
// the rings are saved only if something changed. A file made up of signatures alone, such as a
// revocation, goes through RNP's signature import instead of its key import.
int RnpSide::Add() {
    const std::string& file = r_.file;
    if (!FileExists(file)) return Fail("\n\aKey file '" + file + "' does not exist.\n", kExitKeyAdd);
    std::string data, old, modern;
    ReadWholeFile(file, data);
    std::string packets = KeyFilePackets(data);
    const bool signatures = OnlyModernSignatures(packets);
    SplitKeyPackets(packets, old, modern);
    ZeroText(data);
    if (!ReadyRings()) return kExitKeyAdd;
    RnpInput in(signatures ? packets : modern);
    // The file may contain secret keys, so these copies are wiped as soon as RNP has its own.
    ZeroText(modern);
    ZeroText(packets);
    RnpText report;
    if ((signatures ? rnp_import_signatures(rings_.Ffi(), in.Get(), 0, report.Out())
                    : rnp_import_keys(rings_.Ffi(), in.Get(), RNP_LOAD_SAVE_PUBLIC_KEYS | RNP_LOAD_SAVE_SECRET_KEYS,
                                      report.Out())) != RNP_SUCCESS)
        return Fail("\n\aCould not read key from file '" + file + "'.\n", kExitKeyAdd);
    AddCount added;
    int secrets = 0;
    const auto imported = signatures ? ReadImportReport(report.Str(), "sigs", "signer fingerprint")
                                     : ReadImportReport(report.Str());
    bool known = false;
    for (const Imported& i : imported) {
        RnpKey key;
        bool primary = false;
        // Entries that are subkeys, or whose key is not in the ring, are passed over, so a new key
        // with one encryption subkey counts as one key and not two.
        if (rnp_locate_key(rings_.Ffi(), "fingerprint", i.fingerprint.c_str(), key.Out()) != RNP_SUCCESS || !key.Get() ||
            rnp_key_is_primary(key.Get(), &primary) != RNP_SUCCESS || !primary)
            continue;
        RnpText id;
        rnp_key_get_keyid(key.Get(), id.Out());
        known = true;
        bool revoked = false;
        if (signatures && i.publicPart == "new") {
            added.updatedKeys.push_back(id.Str());
            // Which counter goes up depends on whether the key is revoked after the import, not on
            // the type of the signature.
            ++(rnp_key_is_revoked(key.Get(), &revoked) == RNP_SUCCESS && revoked ? added.revocations : added.sigs);
        } else if (i.publicPart == "new") {
            added.newKeys.push_back(id.Str());
            ++added.keys;
        } else if (i.publicPart == "updated" || i.secretPart == "new" || i.secretPart == "updated") {
            added.updatedKeys.push_back(id.Str());
        }
        if (i.secretPart == "new") ++secrets;
    }
    // Signatures for keys that are not in the ring have nothing to attach to. known becomes true
    // as soon as one entry leads to a primary key here.
    if (signatures && !known)
        return Fail("\n\aThe signatures in file '" + file + "' are for no key in key ring '" + rings_.PublicPath() +
                        "'.\n",
                    kExitKeyAdd);
    // Read again from the context because keys_ dates from before the import and would lack the
    // new keys.
    const ModernKeys now = rings_.Keys();
    const KeyRing view = ViewRing(now.publicKeys, false);
    // When nothing was new the ring files are not rewritten, and this still counts as success.
    if (added.newKeys.empty() && added.updatedKeys.empty())
        return Fail(AddedKeysText(view, added, CheckMarks()), kExitOk);
    if (!rings_.Save()) return Fail("\n\aKeyring add error. \n", kExitKeyAdd);
    std::string text = AddedKeysText(view, added, CheckMarks());
    if (secrets > 0)
        text += (secrets == 1 ? std::string("   1 secret key") : "   " + std::to_string(secrets) + " secret keys") +
                " added to '" + rings_.SecretPath() + "'\n";
    return Fail(text, kExitOk);
}

// -kr as PGP asks it: the whole key, or of a key with several user IDs the ones chosen; the
// secret key too when asked.
int RnpSide::Remove() {
    const std::string userId = r_.userIds.empty() ? std::string() : r_.userIds[0];
    if (!ReadyRings()) return kExitKeyRemove;
    std::printf("\nRemoving from key ring: '%s', userid \"%s\".\n", rings_.PublicPath().c_str(), userId.c_str());
    const RingKey* found = FindKeyByUserId(keys_.publicKeys, userId);
    RnpKey key;
    if (!found || !rings_.Locate(found->keyId64, key))
        return Fail("\n\aKey not found in key ring '" + rings_.PublicPath() + "'.\n", kExitKeyRemove);
    const KeyRing view = ViewRing({*found}, false);
    std::printf("\n%s", KeyForUserIdText(view.keys[0]).c_str());
    const bool several = found->userIds.size() > 1;
    // With a single user ID the choice is the whole key or nothing. With several, answering no
    // leads on to choosing among them.
    const bool whole = several ? AskYes("\nKey has more than one user ID.\nDo you want to remove the whole key (y/N)? ")
                               : AskYes("\nAre you sure you want this key removed (y/N)? ");
    bool secret = false;
    rnp_key_have_secret(key.Get(), &secret);
    if (!whole) {
        std::vector<std::string> gone;
        // Reached with one user ID this means the removal was declined; with several, that none
        // was chosen. Neither is an error.
        if (!several || (gone = UserIdsToRemove(view.keys[0])).empty()) return kExitOk;
        for (const std::string& text : gone) {
            size_t count = 0;
            // Counted anew for each text, because a removal shifts the positions of the user IDs
            // after it. The loop stops at the first match, so each chosen text removes one user ID
            // and the shifted positions are not used again.
            rnp_key_get_uid_count(key.Get(), &count);
            for (size_t i = 0; i < count; ++i) {
                RnpText uid;
                rnp_uid_handle_t handle = nullptr;
                if (rnp_key_get_uid_at(key.Get(), i, uid.Out()) != RNP_SUCCESS || uid.Str() != text ||
                    rnp_key_get_uid_handle_at(key.Get(), i, &handle) != RNP_SUCCESS)
                    continue;
                rnp_uid_remove(key.Get(), handle);
                rnp_uid_handle_destroy(handle);
                break;
            }
        }
        if (!rings_.Save()) return Fail("\n\aUnable to update public key ring.\n", kExitKeyRemove);
        std::printf(secret ? "\nUser ID removed from key ring and secret key ring.\n" : "\nUser ID removed from key ring.\n");
        return kExitOk;
    }
    // The question is asked only when there is a secret part. Answering no still removes the
    // public key and its subkeys, and leaves the secret ring's part.
    const bool alsoSecret = secret && AskYes("\nKey or user ID is also present in secret keyring.\n"
                                             "Do you also want to remove it from the secret keyring (y/N)? ");
    const uint32_t flags = RNP_KEY_REMOVE_PUBLIC | RNP_KEY_REMOVE_SUBKEYS | (alsoSecret ? RNP_KEY_REMOVE_SECRET : 0);
    // Save runs only if the removal succeeded; either failure gives the same message.
    if (rnp_key_remove(key.Get(), flags) != RNP_SUCCESS || !rings_.Save())
        return Fail("\n\aUnable to update public key ring.\n", kExitKeyRemove);
    std::printf("\nKey removed from key ring.\n");
    if (alsoSecret) std::printf("\nKey removed from secret key ring.\n");
    return kExitOk;
}

// Sets a new pass phrase on the key and its subkeys, unlocked with the old one.
bool NewPassPhrase(rnp_key_handle_t key, const std::string& oldPass, const std::string& newPass) {
    std::vector<rnp_key_handle_t> parts{key};
    size_t subkeys = 0;
    rnp_key_get_subkey_count(key, &subkeys);
    // Made at full size at once because RnpKey can be neither copied nor moved. parts only borrows
    // these handles, so subs must outlive it; the primary's handle stays the caller's.
    std::vector<RnpKey> subs(subkeys);
    for (size_t i = 0; i < subkeys; ++i)
        if (rnp_key_get_subkey_at(key, i, subs[i].Out()) == RNP_SUCCESS) parts.push_back(subs[i].Get());
    bool ok = true;
    for (rnp_key_handle_t part : parts) {
        bool secret = false;
        // A part without secret material here, such as a primary kept elsewhere, has nothing to
        // protect and does not count as a failure.
        if (rnp_key_have_secret(part, &secret) != RNP_SUCCESS || !secret) continue;
        // After the first failure no further part is changed, though each is still locked. Some
        // parts may then have the new pass phrase and others the old, so the caller must not save
        // when this returns false.
        ok = ok && rnp_key_unlock(part, oldPass.c_str()) == RNP_SUCCESS &&
             rnp_key_protect(part, newPass.c_str(), kCipher, nullptr, kHash, 0) == RNP_SUCCESS;
        rnp_key_lock(part);
    }
    return ok;
}

// -ke on one's own key: PGP's questions, then a new user ID certified by the key and a new pass
// phrase; on someone else's key its owner trust.
int RnpSide::Edit() {
    const RingKey* found = nullptr;
    RnpKey key;
    if (!KeyNamed(kExitKeyEdit, found, key)) return kExitKeyEdit;
    // Someone else's key cannot be changed without its secret part, so only the local owner trust
    // is edited.
    if (!Own(*found)) return EditOwnerTrust(rings_, keys_, found->keyId64, r_.userIds.empty() ? "" : r_.userIds[0]);
    std::printf("\nEditing userid \"%s\" in key ring: '%s'.\n", r_.userIds.empty() ? "" : r_.userIds[0].c_str(),
                rings_.PublicPath().c_str());
    const KeyRing view = ViewRing({*found}, false);
    std::printf("\n%s", KeyForUserIdText(view.keys[0]).c_str());
    if (found->revoked) return Fail("\n\aThis key has been revoked by its owner.\n", kExitKeyEdit);
    OwnKeyChanges changes;
    if (!AskOwnKeyChanges(found->userIds, changes)) return kExitKeyEdit;
    if (changes.newUid.empty() && !changes.changePass) return Fail("(No changes will be made.)\n", kExitOk);
    std::printf("\nYou need a pass phrase to unlock your secret key. \n%s", KeyForUserIdText(view.keys[0]).c_str());
    std::string oldPass;
    if (!ReadPassPhrase(oldPass)) return kExitKeyEdit;
    // The old pass phrase is tried first even if only the pass phrase changes, so a wrong one
    // stops everything. Adding a user ID needs the key unlocked to certify it. The key is then
    // locked again, and NewPassPhrase unlocks each part for itself.
    bool ok = rnp_key_unlock(key.Get(), oldPass.c_str()) == RNP_SUCCESS;
    if (ok && !changes.newUid.empty())
        ok = rnp_key_add_uid(key.Get(), changes.newUid.c_str(), kHash, 0, 0, changes.primary) == RNP_SUCCESS;
    if (ok) rnp_key_lock(key.Get());
    if (ok && changes.changePass) ok = NewPassPhrase(key.Get(), oldPass, changes.newPass);
    ZeroText(oldPass);
    // Returning before Save keeps changes already made in memory out of the ring files.
    if (!ok) return Fail("\n\aError:  Bad pass phrase.\n", kExitKeyEdit);
    if (!rings_.Save()) return Fail("\n\aUnable to update secret key ring.\n", kExitKeyEdit);
    std::printf("\nSecret key ring updated...\n");
    std::printf(changes.newUid.empty() ? "(No need to update public key ring)\n" : "Public key ring updated.\n");
    return kExitOk;
}

// The key the user ID names; false (PGP's text printed, the command's code) when there is none.
bool RnpSide::KeyNamed(int code, const RingKey*& found, RnpKey& key) {
    const std::string userId = r_.userIds.empty() ? std::string() : r_.userIds[0];
    if (!ReadyRings()) return false;
    // found points into keys_, so it is valid only as long as that snapshot is left alone. Unlike
    // the key handle, it must not be freed.
    found = FindKeyByUserId(keys_.publicKeys, userId);
    if (!found || !rings_.Locate(found->keyId64, key)) {
        Fail("\n\aKey matching userid '" + userId + "' not found in file '" + rings_.PublicPath() + "'.\n", code);
        return false;
    }
    return true;
}

// -kd on one's own key: PGP's question, then a revocation made by the key ("compromised"); on
// someone else's key the disabled mark, switched.
int RnpSide::Revoke() {
    const RingKey* found = nullptr;
    RnpKey key;
    if (!KeyNamed(kExitKeyEdit, found, key)) return kExitKeyEdit;
    if (!Own(*found)) return ToggleKeyDisabled(rings_, keys_, found->keyId64);
    const KeyRing view = ViewRing({*found}, false);
    std::printf("\n%s", KeyForUserIdText(view.keys[0]).c_str());
    // Asking again for what is already done is no error, so the exit code is that of success.
    if (found->revoked) return Fail("This key has already been revoked.\n", kExitOk);
    if (!AskToRevoke(found->userIds.empty() ? std::string() : found->userIds[0])) return kExitOk;
    std::printf("\nYou need a pass phrase to unlock your secret key. \n%s", KeyForUserIdText(view.keys[0]).c_str());
    std::string pass;
    if (!ReadPassPhrase(pass)) return kExitKeyEdit;
    // The revocation is a signature by the key itself, hence the unlocking. The key is locked and
    // the pass phrase wiped before the result is looked at, so both happen on failure too.
    bool ok = rnp_key_unlock(key.Get(), pass.c_str()) == RNP_SUCCESS &&
              rnp_key_revoke(key.Get(), 0, kHash, "compromised", "") == RNP_SUCCESS;
    rnp_key_lock(key.Get());
    ZeroText(pass);
    if (!ok) return Fail("\n\aError:  Bad pass phrase.\n", kExitKeyEdit);
    if (!rings_.Save()) return Fail("\n\aUnable to update public key ring.\n", kExitKeyEdit);
    std::printf("\nKey compromise certificate created.\n");
    return kExitOk;
}

// -kg of today's kind: an Ed25519 key with a Cv25519 encryption subkey, or RSA 3072 with an RSA
// 3072 subkey, both protected with the new pass phrase, at the front of today's ring pair.
int RnpSide::Generate() {
    // Made in two RNP operations: the primary signing key with its user ID first, then an
    // encryption subkey bound to it. Both exist only in the context until Save, so a failure in
    // the second leaves no half-made key on disk.
    if (!ReadyRings()) return kExitKeyGenerate;
    std::string userId, pass;
    if (!AskNewKeyOwner(userId, pass, "secret key")) return KeygenCancelled();
    const bool rsa = r_.rsaKey;
    std::printf("\nGenerating today's OpenPGP key: %s.\n",
                rsa ? "RSA 3072 bits, with an RSA 3072-bit encryption subkey" : "Ed25519, with a Cv25519 encryption subkey");
    std::fflush(stdout);
    RnpKey primary;
    rnp_op_generate_t op = nullptr;
    rnp_result_t rc = rnp_op_generate_create(&op, rings_.Ffi(), rsa ? "RSA" : "EDDSA");
    // RSA needs its size stated. EDDSA stands for Ed25519 alone in RNP and takes no setting,
    // whereas the ECDH subkey below must be given its curve.
    if (rc == RNP_SUCCESS && rsa) rc = rnp_op_generate_set_bits(op, 3072);
    if (rc == RNP_SUCCESS) rc = rnp_op_generate_set_userid(op, userId.c_str());
    if (rc == RNP_SUCCESS) rc = rnp_op_generate_set_hash(op, kHash);
    if (rc == RNP_SUCCESS) rc = rnp_op_generate_set_protection_password(op, pass.c_str());
    if (rc == RNP_SUCCESS) rc = rnp_op_generate_execute(op);
    if (rc == RNP_SUCCESS) rc = rnp_op_generate_get_key(op, primary.Out());
    if (op) rnp_op_generate_destroy(op);
    // Cleared because the pointer is destroyed again further down. If unlocking fails, no subkey
    // operation is created, and the old value would be freed twice.
    op = nullptr;
    // The new primary is already protected by the pass phrase, and it must sign the binding of the
    // subkey, so it has to be unlocked first.
    if (rc == RNP_SUCCESS) rc = rnp_key_unlock(primary.Get(), pass.c_str());
    if (rc == RNP_SUCCESS) rc = rnp_op_generate_subkey_create(&op, rings_.Ffi(), primary.Get(), rsa ? "RSA" : "ECDH");
    if (rc == RNP_SUCCESS) rc = rsa ? rnp_op_generate_set_bits(op, 3072) : rnp_op_generate_set_curve(op, "Curve25519");
    if (rc == RNP_SUCCESS) rc = rnp_op_generate_set_hash(op, kHash);
    if (rc == RNP_SUCCESS) rc = rnp_op_generate_set_protection_password(op, pass.c_str());
    if (rc == RNP_SUCCESS) rc = rnp_op_generate_execute(op);
    if (op) rnp_op_generate_destroy(op);
    // The handle is null when the primary was never made. Otherwise the key is locked whether or
    // not the subkey worked.
    if (primary.Get()) rnp_key_lock(primary.Get());
    ZeroText(pass);
    if (rc != RNP_SUCCESS) return KeygenCancelled();
    if (!rings_.Save()) return Fail("\n\aUnable to update the key rings.\n", kExitKeyGenerate);
    std::printf("\nKey signature certificate added.\nKey generation completed.\n");
    return kExitOk;
}

int RnpSide::KeyCommand() {
    switch (r_.action) {
    case PgpAction::KeyAdd: return Add();
    case PgpAction::KeyView:
    case PgpAction::KeyFingerprint:
    case PgpAction::KeyCheck: return List();
    case PgpAction::KeyExtract: return Extract();
    case PgpAction::KeyRemove: return Remove();
    case PgpAction::KeyEdit: return Edit();
    case PgpAction::KeyDisable: return Revoke();
    case PgpAction::KeyGenerate: return Generate();
    // A pass phrase is handed on only if the session has one; the null pointer means that none was
    // given, which differs from an empty one.
    case PgpAction::KeySign: return ReadyRings() ? CertifyUserId(r_, rings_, keys_, hasPass_ ? &pass_ : nullptr) : kExitKeySign;
    default:
        std::printf("\n\aThis key command does not serve today's OpenPGP (version 4) keys yet.\n");
        return r_.action == PgpAction::KeySign ? kExitKeySign : kExitKeyEdit;
    }
}

}  // namespace

bool ModernEngineBuilt() { return true; }

// With neither ring file present the answer is an empty set, and no RNP context is created. The
// rings are opened with the default trust counts and closed on return, so the caller gets a
// snapshot with no link to RNP.
ModernKeys ReadModernKeys(const AdapterSession& session) {
    const std::string pub = ModernRingPath(session.PublicRingPath());
    const std::string sec = ModernRingPath(session.SecretRingPath());
    if (!FileExists(pub) && !FileExists(sec)) return ModernKeys();
    ModernRings rings(pub, sec);
    return rings.Keys();
}

// Takes the session over; the caller's object is moved from and should not be used afterwards.
std::unique_ptr<MessageEngine> MakeModernSide(AdapterSession&& session) {
    return std::make_unique<RnpSide>(std::move(session));
}
