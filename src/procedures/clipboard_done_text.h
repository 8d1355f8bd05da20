// What a clipboard procedure tells beside the taskbar icon when it has worked
// ("Encrypted the clipboard for Bob Second.").
#pragma once

#include <string>
#include <vector>

#include "keys/key_ring_entry.h"

// The names of the keys a user ID text names (quoted key IDs or pieces of user IDs separated by
// blanks, group members bare), as the ring has them: "Bob Second", "Bob Second and Alice Admin",
// "A, B and C". A key the ring does not hold keeps the text it was named by.
std::string NamesOfKeys(const std::string& userIds, const std::vector<KeyRingEntry>& keys);

// code: PROC_ENCRYPT, PROC_ENCRYPT_SIGN, PROC_DECRYPT, PROC_SIGN_OR_CHECK (clear signing) or
// PROC_KEY_EXTRACT; names: the recipients (empty for conventional encryption), the signer, or
// the key extracted.
std::string ClipboardDoneText(int code, const std::string& names);
