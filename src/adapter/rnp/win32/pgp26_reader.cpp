// PGP 2.6 messages read with RNP in this process, on PGP 2.6's own rings: the keys a message needs
// are handed to RNP when it asks for them, the report is made by the same code as for the engine's
// run, and any result that is not one of the engine's well-known ones (a key RNP will not use, a
// failure it does not explain) sends the message to the engine before anything is shown.
#include "adapter/rnp/pgp26_reader.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "adapter/modern_data.h"
#include "adapter/output_names.h"
#include "adapter/pgp26_message_forms.h"
#include "adapter/pgp_armor.h"
#include "adapter/pgp_report.h"
#include "adapter/pgp_ring.h"
#include "adapter/rnp/win32/rnp_handles.h"
#include "adapter/win32/console_input.h"
#include "adapter/win32/engine_process.h"
#include "common/win32/file_exists.h"

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return s;
}

// A ring read only when RNP first asks for one of its keys.
struct LazyRing {
    std::string path;
    bool read = false;
    std::string data;
    ~LazyRing() { ZeroText(data); }
    std::string Find(const std::string& keyId64) {
        if (!read) ReadWholeFile(path, data);
        read = true;
        return KeyPackets(data, keyId64);
    }
};

// Larger files go to the engine, which streams them: here a message is held whole, more than once.
const DWORD kLargest = 32u << 20;

bool Small(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a) && a.nFileSizeHigh == 0 &&
           a.nFileSizeLow <= kLargest;
}

// The stored file name as the engine's report gives it (its escapes undone later).
std::string EscapedName(const std::string& name) {
    std::string out;
    for (char c : name) out += c == '%' ? std::string("%25") : std::string(1, c);
    return out;
}

// What was read, before anything is shown.
struct Reading {
    std::string lead;          // PGP's lines about the input itself (multi-part armor)
    std::string packets;       // the message, not armored
    std::string clearText;     // a clear signature, with the header RNP needs
    bool detached = false;
    std::string signedFile;
    uint32_t signatureTime = 0;   // of the first signature in sight, as the engine's report takes it
};

class Reader : public AdapterSession, public MessageEngine {
public:
    explicit Reader(AdapterSession&& session) : AdapterSession(std::move(session)) {
        pubring_.path = pubringPath_;
        secring_.path = secringPath_;
    }
    ~Reader() override {
        if (ffi_) rnp_ffi_destroy(ffi_);
    }

    int Encrypt() override { return Engine()->Encrypt(); }
    int ClearSign() override { return Engine()->ClearSign(); }
    int SignDetached() override { return Engine()->SignDetached(); }
    int SignAttached() override { return Engine()->SignAttached(); }
    int KeyCommand() override { return Engine()->KeyCommand(); }
    int Decrypt() override;

private:
    std::unique_ptr<MessageEngine> Engine() {
        AdapterSession& s = *this;
        return MakeGnupgSide(std::move(s));
    }
    int ByEngine() {
        if (ffi_) rnp_ffi_destroy(ffi_);
        ffi_ = nullptr;
        return Engine()->Decrypt();
    }
    bool Take(Reading& m);
    bool Open();
    static void ProvideKey(rnp_ffi_t, void* self, const char* type, const char* id, bool secret);
    static bool PassPhrase(rnp_ffi_t, void* self, rnp_key_handle_t key, const char* why, char buf[], size_t len);
    bool Signatures(rnp_op_verify_t op, EngineReport& rep);
    bool Usable(const std::string& keyId64) const;

    rnp_ffi_t ffi_ = nullptr;
    LazyRing pubring_, secring_;
    std::string lead_;                  // PGP's lines about the input, until shown
    std::vector<std::string> secretKeys_;   // the keys of the message's session key packets
    std::vector<std::string> unlocked_;     // keys whose pass phrase was asked for
    bool refused_ = false;              // a key RNP would not take, or a question it should not ask
    int asked_ = 0;
    std::string prompted_;              // the lines shown before the console's pass phrase prompt
};

// The message as the engine would be given it; false: not a form read here.
bool Reader::Take(Reading& m) {
    std::string input;
    if (!Small(r_.file) || !ReadWholeFile(r_.file, input)) return false;
    auto readPart = [](const std::string& name, std::string& data) { return ReadWholeFile(name, data); };
    if (r_.action == PgpAction::CheckDetached) {
        if (!Small(r_.secondFile)) return false;
        PgpInput in = ReadPgpInput(input, r_.file, readPart);
        if (in.kind != PgpInput::Binary && in.kind != PgpInput::Armored) return false;
        m.packets = in.kind == PgpInput::Binary ? input : in.data;
        m.detached = true;
        m.signedFile = r_.secondFile;
        m.signatureTime = FirstSignatureTime(input);
        return OnlySignatures(m.packets) && ReadableInProcess(m.packets);
    }
    PgpInput in = ReadPgpInput(input, r_.file, readPart);
    m.lead = in.text;
    m.signatureTime = FirstSignatureTime(in.kind == PgpInput::MultiPart ? in.data : input);
    if (in.kind == PgpInput::ClearSigned) {
        const size_t block = input.find("-----BEGIN PGP SIGNATURE-----");
        std::string signature;
        if (block == std::string::npos || !DecodeArmor(input.substr(block), signature, nullptr) ||
            !OnlySignatures(signature) || !ReadableInProcess(signature))
            return false;
        m.clearText = ClearSignatureWithHash(input);
        return !m.clearText.empty();
    }
    if (in.kind != PgpInput::Binary && in.kind != PgpInput::Armored && in.kind != PgpInput::MultiPart) return false;
    m.packets = in.kind == PgpInput::Binary ? input : in.data;
    ZeroText(input);
    if (OnlySignatures(m.packets)) {
        // A separate signature alone, without its text beside it, is the engine's to tell.
        if (in.kind == PgpInput::MultiPart || !HasExtension(r_.file) || !Small(NameStem(r_.file))) return false;
        m.detached = true;
        m.signedFile = NameStem(r_.file);
    }
    secretKeys_ = ReadMessageTraits(m.packets).recipients;
    return ReadableInProcess(m.packets);
}

bool Reader::Open() {
    if (rnp_ffi_create(&ffi_, "GPG", "GPG") != RNP_SUCCESS) {
        ffi_ = nullptr;
        return false;
    }
    // PGP 2.6 signs keys and data with MD5 (its keys of late with SHA-1 too): they count as PGP
    // 2.6 counts them, as the engine for PGP 2.6 keys does.
    for (const char* hash : {"MD5", "SHA1"})
        rnp_add_security_rule(ffi_, RNP_FEATURE_HASH_ALG, hash, RNP_SECURITY_OVERRIDE, 0, RNP_SECURITY_DEFAULT);
    return rnp_ffi_set_key_provider(ffi_, &Reader::ProvideKey, this) == RNP_SUCCESS &&
           rnp_ffi_set_pass_provider(ffi_, &Reader::PassPhrase, this) == RNP_SUCCESS;
}

void Reader::ProvideKey(rnp_ffi_t ffi, void* ctx, const char* type, const char* id, bool secret) {
    Reader* self = static_cast<Reader*>(ctx);
    if (!type || !id || std::strcmp(type, "keyid") != 0) return;
    const std::string keyId = Upper(id);
    auto load = [&](LazyRing& ring, uint32_t flags) {
        std::string packets = ring.Find(keyId);
        if (packets.empty()) return false;
        RnpInput in(packets);
        ZeroText(packets);
        return in.Get() && rnp_load_keys(ffi, "GPG", in.Get(), flags) == RNP_SUCCESS;
    };
    // A secret key only for a session key packet: a signature is checked with the public ring
    // alone, as the engine checks it.
    bool wanted = false;
    for (const std::string& k : self->secretKeys_) wanted = wanted || k == keyId;
    if (secret && !wanted) return;
    // The public key with its certifications first: a secret ring holds none, and a key RNP
    // finds without them it takes as invalid.
    load(self->pubring_, RNP_LOAD_SAVE_PUBLIC_KEYS);
    if (secret && FindKeyById(self->sec_, keyId) && !load(self->secring_, RNP_LOAD_SAVE_SECRET_KEYS)) self->refused_ = true;
}

// PGPPASS or -z (one try for each key of the message, as the engine tries them), else typed in
// the console after PGP's lines about the key (once).
bool Reader::PassPhrase(rnp_ffi_t, void* ctx, rnp_key_handle_t key, const char* why, char buf[], size_t len) {
    Reader* self = static_cast<Reader*>(ctx);
    if (!why || std::strcmp(why, "decrypt") != 0) {
        self->refused_ = true;
        return false;
    }
    RnpText id;
    rnp_key_get_keyid(key, id.Out());
    const std::string keyId = Upper(id.Str());
    for (const std::string& k : self->unlocked_)
        if (k == keyId) return false;
    self->unlocked_.push_back(keyId);
    ++self->asked_;
    std::string typed;
    const std::string* pass = &self->pass_;
    if (!self->hasPass_) {
        if (self->r_.batch || !self->prompted_.empty()) return false;
        const RingKey* k = FindKeyById(self->sec_, keyId);
        if (!k) {
            self->refused_ = true;
            return false;
        }
        self->prompted_ = "\nFile is encrypted.  Secret key is required to read it. " + SignerKeyLines(*k);
        std::fputs((self->lead_ + self->prompted_).c_str(), stdout);
        self->lead_.clear();
        if (!ReadHidden("\nYou need a pass phrase to unlock your secret key. \nEnter pass phrase: ", typed)) return false;
        pass = &typed;
    }
    const bool fits = CopyPassPhrase(*pass, buf, len);
    ZeroText(typed);
    return fits;
}

// RNP's verdicts in the engine's terms; false for one that has no such term.
bool Reader::Signatures(rnp_op_verify_t op, EngineReport& rep) {
    size_t count = 0;
    rnp_op_verify_get_signature_count(op, &count);
    for (size_t i = 0; i < count; ++i) {
        rnp_op_verify_signature_t sig = nullptr;
        if (rnp_op_verify_get_signature_at(op, i, &sig) != RNP_SUCCESS) return false;
        EngineSignature s;
        rnp_signature_handle_t handle = nullptr;
        if (rnp_op_verify_signature_get_handle(sig, &handle) != RNP_SUCCESS || !handle) return false;
        RnpText id;
        rnp_signature_get_keyid(handle, id.Out());
        rnp_signature_handle_destroy(handle);
        s.keyId64 = Upper(id.Str());
        uint32_t created = 0, expires = 0;
        rnp_op_verify_signature_get_times(sig, &created, &expires);
        s.time = created;
        const bool usable = Usable(s.keyId64);
        const rnp_result_t status = rnp_op_verify_signature_get_status(sig);
        if (status == RNP_SUCCESS && usable) s.kind = EngineSignature::Good;
        else if (status == RNP_ERROR_SIGNATURE_INVALID && usable) s.kind = EngineSignature::Bad;
        else if (status == RNP_ERROR_KEY_NOT_FOUND && !FindKeyById(pub_, s.keyId64)) s.kind = EngineSignature::NoKey;
        else return false;
        rep.signatures.push_back(s);
    }
    return true;
}

// A key RNP holds and takes as valid (PGP 2.6 counts it, as the engine for its keys does).
bool Reader::Usable(const std::string& keyId64) const {
    RnpKey key;
    bool valid = false;
    return rnp_locate_key(ffi_, "keyid", keyId64.c_str(), key.Out()) == RNP_SUCCESS && key.Get() &&
           rnp_key_is_valid(key.Get(), &valid) == RNP_SUCCESS && valid;
}

int Reader::Decrypt() {
    bool off = false;
    EnvironmentText("CORVANE_READ_WITH_ENGINE", &off);
    Reading m;
    if (off || !Take(m) || !Open()) return ByEngine();
    DecryptContext c;
    c.pubring = pub_;
    c.secring = sec_;
    c.pubringName = pubringPath_;
    c.batch = r_.batch;
    c.signatureFile = r_.file;
    c.signatureTime = m.signatureTime;
    lead_ = m.lead;
    EngineReport rep;
    rnp_op_verify_t op = nullptr;
    RnpOutput out;
    if (m.detached) {
        std::string data;
        if (!ReadWholeFile(m.signedFile, data)) return ByEngine();
        RnpInput text(data), signature(m.packets);
        c.detached = true;
        c.signedFile = m.signedFile;
        rnp_op_verify_detached_create(&op, ffi_, text.Get(), signature.Get());
        if (op) rnp_op_verify_execute(op);
        const bool known = op && Signatures(op, rep) && !rep.signatures.empty() && !refused_;
        if (op) rnp_op_verify_destroy(op);
        if (!known) return ByEngine();
        PgpText t = DecryptText(rep, c);
        return Fail(lead_ + t.out, t.exitCode);
    }
    const bool clear = !m.clearText.empty();
    RnpInput message(clear ? m.clearText : m.packets);
    ZeroText(m.clearText);
    if (rnp_op_verify_create(&op, ffi_, message.Get(), out.Get()) != RNP_SUCCESS || !op) return ByEngine();
    const rnp_result_t rc = rnp_op_verify_execute(op);
    size_t recipients = 0, symenc = 0;
    rnp_op_verify_get_recipient_count(op, &recipients);
    rnp_op_verify_get_symenc_count(op, &symenc);
    for (size_t i = 0; i < recipients; ++i) {
        rnp_recipient_handle_t r = nullptr;
        RnpText id;
        if (rnp_op_verify_get_recipient_at(op, i, &r) == RNP_SUCCESS && r && rnp_recipient_get_keyid(r, id.Out()) == RNP_SUCCESS)
            rep.encryptedTo.push_back(Upper(id.Str()));
    }
    rnp_recipient_handle_t used = nullptr;
    rnp_op_verify_get_used_recipient(op, &used);
    rep.decryptionOkay = used != nullptr;
    RnpText name;
    uint32_t mtime = 0;
    if (rnp_op_verify_get_file_info(op, name.Out(), &mtime) == RNP_SUCCESS) rep.literalName = EscapedName(name.Str());
    bool known = Signatures(op, rep) && !refused_ && symenc == 0 && recipients == rep.encryptedTo.size();
    rnp_op_verify_destroy(op);
    std::string plain = out.Take();
    if (recipients > 0 && !rep.decryptionOkay) {
        // Refused only for want of a pass phrase or of a secret key the ring holds.
        bool secretHeld = false;
        for (const std::string& id : rep.encryptedTo) secretHeld = secretHeld || FindKeyById(sec_, id);
        known = known && (asked_ > 0 || !secretHeld) && rep.signatures.empty();
    }
    if (recipients == 0) known = known && !rep.signatures.empty();
    // What was opened was read to its end: a failure there (damaged data) is the engine's to tell.
    bool bad = false;
    for (const EngineSignature& sig : rep.signatures) bad = bad || sig.kind != EngineSignature::Good;
    if (rep.decryptionOkay || recipients == 0) known = known && (rc == RNP_SUCCESS || (rc == RNP_ERROR_SIGNATURE_INVALID && bad));
    if (!known) {
        ZeroText(plain);
        return ByEngine();
    }
    const std::string outName = DecryptOutputName(r_.file, r_.output, r_.keepName, rep.literalName);
    c.outputName = outName;
    PgpText t = DecryptText(rep, c);
    // What the console prompt showed is not shown again.
    if (!prompted_.empty() && t.out.compare(0, prompted_.size(), prompted_) == 0) t.out.erase(0, prompted_.size());
    std::fputs((lead_ + t.out).c_str(), stdout);
    const bool produced = MessageRecovered(rep) || (!rep.signatures.empty() && rep.encryptedTo.empty());
    if (!produced) {
        ZeroText(plain);
        return t.exitCode;
    }
    if (clear) {
        std::string pgpText = ClearSignedTextAsPgp(plain);
        ZeroText(plain);
        plain.swap(pgpText);
    }
    const bool placed = WriteOutput(outName, plain, true);
    ZeroText(plain);
    return placed ? t.exitCode : kExitOutputExists;
}

}  // namespace

std::unique_ptr<MessageEngine> MakePgp26Reader(AdapterSession&& session) {
    return std::make_unique<Reader>(std::move(session));
}
