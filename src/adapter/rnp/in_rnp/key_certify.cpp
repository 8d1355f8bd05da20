// Compiled inside RNP's own library (see key_certify.h): the key classes of RNP 0.16 sign a user
// ID certification for any key packet, but only the key's own user IDs are reachable through the
// library's interface.
#include "key_certify.h"

#include <string>

#include "pgp-key.h"
#include <librepgp/stream-ctx.h>
#include "ffi-priv-types.h"

rnp_result_t corvane_rnp_certify_uid(rnp_key_handle_t signer, rnp_key_handle_t target, size_t uid) try {
    if (!signer || !target) return RNP_ERROR_NULL_POINTER;
    bool locked = false;
    // Finds the secret part of the signer's handle when the lookup has not yet.
    if (rnp_key_is_locked(signer, &locked) != RNP_SUCCESS || !signer->sec) return RNP_ERROR_NO_SUITABLE_KEY;
    pgp_key_t* sec = signer->sec;
    pgp_key_t* pub = target->pub;
    if (!pub || !sec->is_primary() || !pub->is_primary() || sec->version() != PGP_V4 || pub->version() != PGP_V4 ||
        !sec->can_certify() || uid >= pub->uid_count())
        return RNP_ERROR_BAD_PARAMETERS;
    rnp::SecurityContext& ctx = signer->ffi->context;
    rnp::KeyLocker relock(*sec);
    if (sec->is_locked() && !sec->unlock(signer->ffi->pass_provider, PGP_OP_SIGN)) return RNP_ERROR_BAD_PASSWORD;
    pgp_signature_t sig;
    sec->sign_init(sig, PGP_HASH_SHA256, ctx.time());
    sig.set_type(PGP_CERT_GENERIC);
    sec->sign_cert(pub->pkt(), pub->get_uid(uid).pkt, sig, ctx);
    pub->add_sig(sig, uid);
    pub->revalidate(*target->ffi->pubring);
    return RNP_SUCCESS;
} catch (const rnp::rnp_exception& e) {
    return e.code();
} catch (const std::bad_alloc&) {
    return RNP_ERROR_OUT_OF_MEMORY;
} catch (...) {
    return RNP_ERROR_GENERIC;
}
