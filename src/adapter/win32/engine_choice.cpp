#include "adapter/win32/engine_choice.h"

#include <cstdio>

#include "adapter/modern_data.h"
#include "adapter/pgp_armor.h"
#include "adapter/pgp_report.h"
#include "adapter/rnp/modern_side.h"
#include "adapter/rnp/pgp26_reader.h"
#include "adapter/win32/engine_process.h"
#include "adapter/win32/key_generation.h"

namespace {

enum class Side { Pgp26, Modern };

// Today's keys, read only when a choice needs them: a command on PGP 2.6 keys alone loads no
// ring of today's kind.
class LazyModernKeys {
public:
    explicit LazyModernKeys(const AdapterSession& s) : s_(s) {}
    const ModernKeys& operator()() const {
        if (!read_) keys_ = ReadModernKeys(s_);
        read_ = true;
        return keys_;
    }

private:
    const AdapterSession& s_;
    mutable bool read_ = false;
    mutable ModernKeys keys_;
};

// Disabled keys too: they are listed, and -kd enables them again.
bool Has(const std::vector<RingKey>& keys, const std::string& userId) {
    for (const RingKey& k : keys)
        if (KeyMatches(k, userId)) return true;
    return false;
}

bool HasId(const std::vector<RingKey>& keys, const std::string& keyId64) {
    return FindKeyById(keys, keyId64) != nullptr;
}

// A key named by the user ID that only today's ring holds.
bool OnlyModern(const AdapterSession& s, const LazyModernKeys& m, const std::string& userId, bool secret) {
    const std::vector<RingKey>& old = secret ? s.SecretKeys() : s.PublicKeys();
    return !userId.empty() && !Has(old, userId) && Has(secret ? m().secretKeys : m().publicKeys, userId);
}

Side ForSigner(const AdapterSession& s, const LazyModernKeys& m) {
    const std::string& signer = s.Request().signer;
    if (signer.empty()) return s.SecretKeys().empty() && !m().secretKeys.empty() ? Side::Modern : Side::Pgp26;
    return OnlyModern(s, m, signer, true) ? Side::Modern : Side::Pgp26;
}

std::string KeyNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += "  " + n + "\n";
    return out;
}

// A command that mixes the kinds of key, refused with the reason before anything is written.
class Refusal : public AdapterSession, public MessageEngine {
public:
    Refusal(AdapterSession&& s, std::string text, int code)
        : AdapterSession(std::move(s)), text_(std::move(text)), code_(code) {}
    int Encrypt() override { return Fail(text_, code_); }
    int ClearSign() override { return Encrypt(); }
    int SignDetached() override { return Encrypt(); }
    int SignAttached() override { return Encrypt(); }
    int Decrypt() override { return Encrypt(); }
    int KeyCommand() override { return Encrypt(); }

private:
    std::string text_;
    int code_;
};

// Recipients of both kinds: what PGP 2.6 reads cannot carry what a version 4 key needs.
std::string MixedRecipientsText(const std::vector<std::string>& old, const std::vector<std::string>& modern) {
    return "\n\aThese recipients' keys are of two kinds that no one message can serve.\nPGP 2.6 keys:\n" +
           KeyNames(old) + "Today's OpenPGP (version 4) keys:\n" + KeyNames(modern) +
           "Encrypt to each kind separately.\n\aEncryption error\n";
}

std::string Describe(const RingKey* k, const std::string& userId) {
    if (!k) return userId;
    return k->ShortId() + " " + (k->userIds.empty() ? userId : k->userIds[0]);
}

const RingKey* Matching(const std::vector<RingKey>& keys, const std::string& userId) {
    for (const RingKey& k : keys)
        if (!k.disabled && KeyMatches(k, userId)) return &k;
    return nullptr;
}

// A side that serves only the key commands it is chosen for.
class KeyCommandOnly : public MessageEngine {
public:
    int Encrypt() override { return kExitBadArgument; }
    int ClearSign() override { return kExitBadArgument; }
    int SignDetached() override { return kExitBadArgument; }
    int SignAttached() override { return kExitBadArgument; }
    int Decrypt() override { return kExitBadArgument; }
};

// A key command that concerns both ring pairs: PGP 2.6's side first, then today's. For -ka of a
// file with both kinds, PGP 2.6's side reads a copy holding its keys alone (wiped afterwards).
class BothSides : public KeyCommandOnly {
public:
    BothSides(std::unique_ptr<MessageEngine> old, std::unique_ptr<MessageEngine> modern, bool listing,
              std::string copy)
        : old_(std::move(old)), modern_(std::move(modern)), listing_(listing), copy_(std::move(copy)) {}
    ~BothSides() override { WipeScratchFile(copy_); }
    int KeyCommand() override {
        const int old = old_->KeyCommand();
        const int modern = modern_->KeyCommand();
        if (!listing_) return old != kExitOk ? old : modern;
        // A listing finds nothing only when neither ring has a match; several matches give 1.
        if (old == kExitNoMatchingKey) return modern;
        if (modern == kExitNoMatchingKey) return old;
        return old == kExitOk && modern == kExitOk && wholeRing_ ? kExitOk : 1;
    }
    void WholeRing() { wholeRing_ = true; }

private:
    std::unique_ptr<MessageEngine> old_, modern_;
    bool listing_;
    bool wholeRing_ = false;
    std::string copy_;
};

// -kg: the kind of key the user picks decides the side that makes it.
class KeyKindChoice : public AdapterSession, public KeyCommandOnly {
public:
    explicit KeyKindChoice(AdapterSession&& s) : AdapterSession(std::move(s)) {}
    int KeyCommand() override {
        if (!AskKeyKind(r_)) return KeygenCancelled();
        const bool todays = r_.todaysKey;
        AdapterSession& session = *this;
        std::unique_ptr<MessageEngine> side =
            todays ? MakeModernSide(std::move(session)) : MakeGnupgSide(std::move(session));
        return side->KeyCommand();
    }
};

AdapterSession SessionFor(const PgpRequest& request) {
    AdapterSession s(request);
    s.LoadSetup();
    return s;
}

std::string FileText(const std::string& name) {
    std::string data;
    ReadWholeFile(name, data);
    return data;
}

// Whether a message or signature file is of today's kind, or is for a secret key only today's
// ring holds.
bool ModernInput(const AdapterSession& s, const LazyModernKeys& m) {
    const std::string content = FileText(s.Request().file);
    PgpInput in = ReadPgpInput(content, s.Request().file, [](const std::string& name, std::string& data) {
        return ReadWholeFile(name, data);
    });
    if (in.kind == PgpInput::ClearSigned) return ClearSignatureIsModern(content);
    if (in.kind != PgpInput::Binary && in.kind != PgpInput::Armored && in.kind != PgpInput::MultiPart) return false;
    const MessageTraits t = ReadMessageTraits(in.kind == PgpInput::Binary ? content : in.data);
    if (t.modern) return true;
    for (const std::string& id : t.recipients)
        if (!HasId(s.SecretKeys(), id) && HasId(m().secretKeys, m().PrimaryOf(id))) return true;
    return false;
}

}  // namespace

std::unique_ptr<MessageEngine> ChooseEngine(AdapterSession&& session) {
    const PgpRequest& r = session.Request();
    const LazyModernKeys m(session);
    Side side = Side::Pgp26;
    switch (r.action) {
    case PgpAction::Encrypt: {
        std::vector<std::string> old, modern;
        for (const std::string& u : r.userIds) {
            if (const RingKey* k = Matching(session.PublicKeys(), u)) old.push_back(Describe(k, u));
            else if (const RingKey* k4 = Matching(m().publicKeys, u)) modern.push_back(Describe(k4, u));
        }
        if (!old.empty() && !modern.empty())
            return std::make_unique<Refusal>(std::move(session), MixedRecipientsText(old, modern), kExitEncrypt);
        if (!modern.empty()) side = Side::Modern;
        break;
    }
    case PgpAction::ClearSign:
    case PgpAction::SignDetached:
    case PgpAction::SignAttached:
        side = ForSigner(session, m);
        break;
    case PgpAction::Decrypt:
    case PgpAction::CheckDetached:
        if (ModernInput(session, m)) side = Side::Modern;
        // PGP 2.6's messages are read in process where that gives PGP 2.6's result.
        else return MakePgp26Reader(std::move(session));
        break;
    case PgpAction::KeyAdd: {
        const std::string packets = KeyFilePackets(FileText(r.file));
        if (OnlyModernSignatures(packets)) {
            side = Side::Modern;
            break;
        }
        if (!HoldsModernKeys(packets)) break;
        std::string old, modern;
        SplitKeyPackets(packets, old, modern);
        if (!old.empty()) {
            // PGP 2.6's keys too: they reach its rings from a copy that holds them alone.
            const std::string copy = NewScratchFile(session.PgpPath());
            if (copy.empty() || !WriteWholeFile(copy, old)) {
                WipeScratchFile(copy);
                break;
            }
            PgpRequest oldRequest = r;
            oldRequest.file = copy;
            return std::make_unique<BothSides>(MakeGnupgSide(SessionFor(oldRequest)), MakeModernSide(std::move(session)),
                                               false, copy);
        }
        side = Side::Modern;
        break;
    }
    case PgpAction::KeyView:
    case PgpAction::KeyFingerprint:
    case PgpAction::KeyCheck: {
        if (!r.secondFile.empty()) break;   // a ring named on the line
        const std::string userId = r.userIds.empty() ? std::string() : r.userIds[0];
        if (!(userId.empty() ? !m().publicKeys.empty() : Has(m().publicKeys, userId))) break;
        if (!userId.empty() && !Has(session.PublicKeys(), userId)) {
            side = Side::Modern;
            break;
        }
        // Keys of both kinds: both rings are listed, each as PGP lists one.
        auto both = std::make_unique<BothSides>(MakeGnupgSide(SessionFor(r)), MakeModernSide(std::move(session)),
                                                true, std::string());
        if (userId.empty()) both->WholeRing();
        return both;
    }
    case PgpAction::KeySign: {
        // A certification is read only by programs of its signer's kind.
        if (r.userIds.empty()) break;
        const bool modernKey = OnlyModern(session, m, r.userIds[0], false);
        const bool modernSigner = ForSigner(session, m) == Side::Modern;
        const bool signerKnown = r.signer.empty() ? !session.SecretKeys().empty() || !m().secretKeys.empty()
                                                  : Has(session.SecretKeys(), r.signer) || Has(m().secretKeys, r.signer);
        if (signerKnown && modernKey != modernSigner)
            return std::make_unique<Refusal>(
                std::move(session),
                modernKey ? "\n\aA PGP 2.6 key cannot certify a key of today's OpenPGP (version 4) kind; "
                            "choose a signer of that kind with -u.\nKey signature error. \n"
                          : "\n\aA key of today's OpenPGP (version 4) kind cannot certify a PGP 2.6 key: PGP 2.6 "
                            "reads no such certification.\nKey signature error. \n",
                kExitKeySign);
        if (modernKey) side = Side::Modern;
        break;
    }
    case PgpAction::KeyExtract:
    case PgpAction::KeyRemove:
    case PgpAction::KeyDisable:
    case PgpAction::KeyEdit:
        if (!r.userIds.empty() && OnlyModern(session, m, r.userIds[0], false)) side = Side::Modern;
        break;
    case PgpAction::KeyGenerate:
        // Without the engine for today's keys only PGP 2.6's kind is offered, as PGP 2.6 asks it.
        if (ModernEngineBuilt()) return std::make_unique<KeyKindChoice>(std::move(session));
        break;
    default:
        break;
    }
    // Without the engine for today's keys, data of today's kind still gets its words.
    if (side == Side::Modern) return MakeModernSide(std::move(session));
    return MakeGnupgSide(std::move(session));
}
