/*
 * Certifies one user ID of a key on today's public ring with one of the user's own secret keys.
 * The signer, the target key and the user ID are chosen from the ModernKeys snapshot; only after
 * the user agrees are they looked up as RNP handles on the open rings. The new certification
 * exists in memory alone until the rings are saved. Every exit but the last returns the key
 * signing error code.
 */
#include "adapter/rnp/win32/rnp_certify.h"

#include <cstdio>

#include "adapter/pgp_report.h"
#include "adapter/pgp_ring_text.h"
#include "adapter/rnp/in_rnp/key_certify.h"
#include "adapter/win32/console_input.h"
#include "adapter/win32/engine_process.h"
#include "adapter/win32/key_commands.h"

namespace {

int Say(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    return kExitKeySign;
}

// The pointer goes into keys.ring, so it lasts only as long as keys stays unchanged; null when the
// listing has no such key.
const RingEntry* EntryOf(const ModernKeys& keys, const std::string& keyId64) {
    for (const RingEntry& e : keys.ring.keys)
        if (e.info.keyId64 == keyId64) return &e;
    return nullptr;
}

// The pass phrase for RNP's callback: the one given, else typed after PGP's prompt; one try.
struct PassSource {
    const std::string* given;
    bool batch;
    int asked = 0;
};

bool GivePass(rnp_ffi_t, void* ctx, rnp_key_handle_t, const char*, char buf[], size_t len) {
    PassSource* src = static_cast<PassSource*>(ctx);
    // Counted before anything else, so a second call is refused however the first one ended, and a
    // wrong pass phrase is not offered again.
    if (++src->asked > 1) return false;
    if (src->given) return CopyPassPhrase(*src->given, buf, len);
    std::string typed;
    if (src->batch || !ReadHidden("\nEnter pass phrase: ", typed)) return false;
    const bool ok = CopyPassPhrase(typed, buf, len);
    ZeroText(typed);
    return ok;
}

// The user ID of the key that the command's user ID matched (a key ID names the first).
size_t MatchedUserId(const RingKey& key, const std::string& userId) {
    RingKey one = key;
    for (size_t i = 0; i < key.userIds.size(); ++i) {
        // One user ID at a time is put in the copy, so a match tells which one it was: if only the
        // second matches, the result is 1. A "0x" key ID would fit them all, hence 0.
        one.userIds = {key.userIds[i]};
        if (userId.compare(0, 2, "0x") != 0 && KeyMatches(one, userId)) return i;
    }
    return 0;
}

}  // namespace

int CertifyUserId(const PgpRequest& r, ModernRings& rings, const ModernKeys& keys, const std::string* pass) {
    const std::string userId = r.userIds.empty() ? std::string() : r.userIds[0];
    std::printf("\nA secret key is required to make a signature. \n");
    const RingKey* signer = FindKeyByUserId(keys.secretKeys, r.signer);
    const RingEntry* signerEntry = signer ? EntryOf(keys, signer->keyId64) : nullptr;
    if (!signerEntry)
        return Say("\n\aKey matching userid '" + r.signer + "' not found in file '" + rings.SecretPath() +
                   "'.\nKey signature error. \n");
    if (r.signer.empty()) SayDefaultSigner();
    if (signer->revoked)
        return Say("\n\aThis signing key has been revoked: it certifies no more keys.\nKey signature error. \n");
    std::printf("\nLooking for key for user '%s':\n", userId.c_str());
    const RingKey* key = FindKeyByUserId(keys.publicKeys, userId);
    const RingEntry* entry = key ? EntryOf(keys, key->keyId64) : nullptr;
    if (!entry || entry->uids.empty())
        return Say("\n\aKey matching userid '" + userId + "' not found in file '" + rings.PublicPath() + "'.\n");
    const size_t which = MatchedUserId(entry->info, userId);
    // Only the chosen user ID is searched: the signer may have certified another one of the same
    // key already.
    for (const RingSig& s : entry->uids[which].sigs)
        if (s.signer == signer->keyId64)
            return Say("\n\aKey is already signed by user '" +
                       (signerEntry->uids.empty() ? std::string() : signerEntry->uids[0].text) + "'.\n");
    if (!AskToCertify(entry->uids[which].text, *key)) return kExitKeySign;
    std::printf("\nYou need a pass phrase to unlock your secret key. \n%s", KeyForUserIdText(*signerEntry).c_str());
    RnpKey signerKey, target;
    if (!rings.Locate(signer->keyId64, signerKey) || !rings.Locate(key->keyId64, target))
        return Say("\n\aKey signature error. \n");
    PassSource source{pass, r.batch};
    // RNP keeps a pointer to source, a local variable, so the provider is taken away again before
    // any return.
    rnp_ffi_set_pass_provider(rings.Ffi(), &GivePass, &source);
    // The listing's number leaves photos out while RNP's counts them, so it is converted first.
    const rnp_result_t rc = corvane_rnp_certify_uid(signerKey.Get(), target.Get(), RnpUidIndex(target.Get(), which));
    rnp_ffi_set_pass_provider(rings.Ffi(), nullptr, nullptr);
    if (rc == RNP_ERROR_BAD_PASSWORD) return Say("\n\aError:  Bad pass phrase.\nKey signature error. \n");
    if (rc != RNP_SUCCESS) return Say("\n\aKey signature error. \n");
    if (!rings.Save()) return Say("\n\aUnable to update public key ring.\n");
    std::printf("Pass phrase is good.  Just a moment....\nKey signature certificate added.\n");
    return kExitOk;
}
