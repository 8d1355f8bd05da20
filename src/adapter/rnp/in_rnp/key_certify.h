// A certification of another key's user ID, which RNP's own interface cannot make: built into
// librnp by tools/build-rnp.sh (key_certify.cpp uses RNP's key classes), called by the adapter.
#pragma once

#include <rnp/rnp.h>

#ifdef __cplusplus
extern "C" {
#endif

// A version 4 generic certification (type 0x10, SHA-256, creation time, issuer fingerprint and
// key ID) by the signer's primary key over the target's primary key and its user ID number uid,
// added to the target's public key. The signer's secret key is unlocked through the ffi's pass
// provider and locked again afterwards. RNP_ERROR_BAD_PASSWORD when it could not be unlocked;
// nothing is added then.
rnp_result_t corvane_rnp_certify_uid(rnp_key_handle_t signer, rnp_key_handle_t target, size_t uid);

#ifdef __cplusplus
}
#endif
