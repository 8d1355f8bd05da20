/*
 * Carries stored owner trust and user ID approvals between the ring's trust store and the commands
 * that ask about them. ApplyStoredTrust brings the in-memory keys up to date from the store, and
 * the three question functions read those keys. Answers go into rings.Trust() under TrustKeyOf of
 * the key and reach the disk only through rings.Save().
 */
#include "adapter/rnp/win32/rnp_trust.h"


#include <cstdio>

#include "adapter/pgp_report.h"
#include "adapter/rnp/win32/rnp_handles.h"
#include "adapter/win32/console_input.h"
#include "adapter/win32/key_commands.h"

// The type text must match a table entry exactly; a failed query and an unlisted type both give 0,
// so callers cannot tell them apart.
uint8_t SignatureClass(rnp_signature_handle_t sig) {
    static const struct {
        const char* type;
        uint8_t sigClass;
    } kClasses[] = {{"certification (generic)", 0x10}, {"certification (persona)", 0x11},
                    {"certification (casual)", 0x12},  {"certification (positive)", 0x13},
                    {"certification revocation", 0x30}};
    RnpText type;
    if (rnp_signature_get_type(sig, type.Out()) != RNP_SUCCESS) return 0;
    const std::string t = type.Str();
    for (const auto& c : kClasses)
        if (t == c.type) return c.sigClass;
    return 0;
}

void ApplyStoredTrust(ModernKeys& keys, ModernTrust& trust, const TrustCounts& counts) {
    // Key IDs with a secret half mark the user's own keys for the trust update.
    std::set<std::string> own;
    for (const RingKey& k : keys.secretKeys) own.insert(k.keyId64);
    UpdateModernTrust(keys.ring, keys.marks, own, trust, counts);
    // Runs after the update so that the views copy the current disabled mark; a key absent from
    // the ring keeps the mark it had.
    for (RingKey& k : keys.publicKeys)
        if (const RingEntry* e = keys.ring.Find(k.keyId64)) k.disabled = e->info.disabled;
}

namespace {

int Say(const std::string& text, int code) {
    std::fputs(text.c_str(), stdout);
    return code;
}

}  // namespace

int EditOwnerTrust(ModernRings& rings, const ModernKeys& keys, const std::string& keyId64, const std::string& userId) {
    const RingEntry* key = keys.ring.Find(keyId64);
    if (!key) return kExitKeyEdit;
    // Starts from the present value, which the question may change through the reference.
    uint8_t trust = key->trust;
    if (!AskOwnerTrust(*key, userId, rings.PublicPath(), trust)) return kExitKeyEdit;
    rings.Trust()[TrustKeyOf(*key)].key = trust;
    if (!rings.Save()) return Say("\n\aUnable to update public key ring.\n", kExitKeyEdit);
    return Say("Public key ring updated.\n", kExitOk);
}

int ToggleKeyDisabled(ModernRings& rings, const ModernKeys& keys, const std::string& keyId64) {
    const RingEntry* key = keys.ring.Find(keyId64);
    if (!key) return kExitKeyEdit;
    uint8_t trust = key->trust;
    // Declining counts as success here, whereas an unfinished EditOwnerTrust question returns
    // kExitKeyEdit.
    if (!AskToToggleDisabled(*key, trust)) return kExitOk;
    rings.Trust()[TrustKeyOf(*key)].key = trust;
    if (!rings.Save()) return Say("\n\aUnable to update public key ring.\n", kExitKeyEdit);
    return kExitOk;
}

bool ApproveRecipients(ModernRings& rings, const ModernKeys& keys, const std::vector<std::string>& names,
                       const std::vector<std::string>& ids, bool batch) {
    bool approved = false;
    // Stops at the shorter list, so each name is paired with its own ID.
    for (size_t i = 0; i < ids.size() && i < names.size(); ++i) {
        const RingEntry* key = keys.ring.Find(ids[i]);
        const RingUid* uid = key ? ChosenUid(*key, names[i]) : nullptr;
        if (!uid) continue;
        const std::string warning = UncertifiedKeyWarning(*uid);
        if (warning.empty()) continue;
        std::fputs(warning.c_str(), stdout);
        if (uid->trust & kUidWarnOnly) {
            std::printf("But you previously approved using this public key anyway.\n");
            continue;
        }
        // Nothing is recorded in batch mode, so a later interactive run still asks.
        if (batch) continue;   // PGP 2.6 warns and encrypts all the same
        if (!AskYes("\nAre you sure you want to use this public key (y/N)? ")) return false;
        // The flag is added to the existing bits, keeping the user ID's validity beside the
        // approval.
        rings.Trust()[TrustKeyOf(*key)].uids[uid->text] = static_cast<uint8_t>(uid->trust | kUidWarnOnly);
        approved = true;
    }
    // A ring that cannot be written only forgets the yes: the message is made all the same.
    if (approved) rings.Save();
    return true;
}
