/*
 * Turns the engine's captured output into an EngineReport, then writes the PGP-style text and exit
 * code for it. For decryption and signature checks, ParseEngineOutput runs first and DecryptText
 * walks its result together with the key rings in a DecryptContext. For encryption and signing,
 * ResolveRecipients and ResolveSigner pick keys from the rings and build the text that comes
 * before the engine's work. Both write to a PgpText, but ResolveRecipients replaces its text while
 * ResolveSigner appends, so for a signed and encrypted message recipients must be resolved first.
 */
#include "adapter/pgp_report.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

// The extern declaration in the header gives this const array external linkage; without that
// include it would be local to this file. The leading newline matters, since DecryptText skips it
// with + 1 where a line has just ended.
const char kUsageHint[] =
    "\nFor a usage summary, type:  pgp -h\nFor more detailed help, consult the PGP User's Guide.\n";

namespace {

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    std::string x;
    while (in >> x) w.push_back(x);
    return w;
}

// The rest of the line after the first n words.
std::string After(const std::string& line, int n) {
    size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        pos = line.find_first_not_of(' ', pos);
        if (pos == std::string::npos) return "";
        pos = line.find(' ', pos);
        if (pos == std::string::npos) return "";
    }
    return line.substr(pos + 1);
}

std::string Short(const std::string& keyId64) {
    return keyId64.size() == 16 ? keyId64.substr(8) : keyId64;
}

std::string KeyLines(const RingKey& key) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%u-bit key, key ID %s, created %s\n", key.bits, key.ShortId().c_str(),
                  PgpDate(key.created).c_str());
    // A key without user IDs still gets its line, with nothing after the colon.
    return "\nKey for user ID: " + (key.userIds.empty() ? std::string() : key.userIds[0]) + "\n" + buf;
}

std::string SignatureLines(const EngineSignature& sig, const DecryptContext& c) {
    const RingKey* key = FindKeyById(c.pubring, sig.keyId64);
    std::string uid = sig.userId;
    // The ring's first user ID takes precedence over the one the engine reported, which is kept
    // only when the key is not in the public ring or has no user ID there.
    if (key && !key->userIds.empty()) uid = key->userIds[0];
    std::string made;
    // A time of 0 means the engine gave none, as after BADSIG, so the time from the context stands
    // in. If that is 0 too, the "Signature made" line is left out.
    const uint32_t time = sig.time ? sig.time : c.signatureTime;
    if (sig.kind != EngineSignature::NoKey && time) {
        char buf[128];
        // PGP shows the time to the nearest minute.
        std::snprintf(buf, sizeof buf, "Signature made %s GMT using %u-bit key, key ID %s\n",
                      PgpDateTime(time + 30).c_str(), key ? key->bits : 0u, Short(sig.keyId64).c_str());
        made = buf;
    }
    switch (sig.kind) {
    case EngineSignature::Good:
        return ".\nGood signature from user \"" + uid + "\".\n" + made + "\n";
    case EngineSignature::Bad:
        return ".\a\nWARNING: Bad signature, doesn't match file contents!\a\n\nBad signature from user \"" + uid +
               "\".\n" + made + "\n";
    case EngineSignature::Weak:
        return ".\a\nWARNING: Weak signature from user \"" + uid + "\".\n" + made + "It is made with " + sig.hash +
               ", which is no longer safe, so it does not count as good.\n\n";
    case EngineSignature::NoKey:
        break;
    }
    // Reached only for NoKey, as the other kinds return inside the switch.
    return "\n\aKey matching expected Key ID " + Short(sig.keyId64) + " not found in file '" + c.pubringName +
           "'.\n\nWARNING: Can't find the right public key-- can't check signature integrity.\n\n";
}

}  // namespace

EngineReport ParseEngineOutput(const std::string& output) {
    EngineReport r;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        // compare clips its range to the line's length, so short or empty lines simply fail to
        // match and need no length check first.
        if (line.compare(0, 9, "[GNUPG:] ") != 0) {
            if (line.compare(0, 5, "gpg: ") == 0) r.messages.push_back(line.substr(5));
            continue;
        }
        std::string status = line.substr(9);
        std::vector<std::string> w = Words(status);
        if (w.empty()) continue;
        const std::string& k = w[0];
        if (k == "ENC_TO" && w.size() > 1) r.encryptedTo.push_back(w[1]);
        else if (k == "NEED_PASSPHRASE_SYM") r.symmetric = true;
        else if (k == "GOOD_PASSPHRASE") r.goodPassPhrase = true;
        else if (k == "BAD_PASSPHRASE") r.badPassPhrase = true;
        else if (k == "DECRYPTION_FAILED") r.decryptionFailed = true;
        else if (k == "DECRYPTION_OKAY") r.decryptionOkay = true;
        else if (k == "NODATA") r.noData = true;
        else if (k == "SIG_CREATED") r.signatureCreated = true;
        else if (k == "PLAINTEXT") {
            r.plaintext = true;
            // The status line reads PLAINTEXT, format, time, name. The name is taken from the raw
            // text because it may hold blanks, and it is absent when the message stores none.
            if (w.size() > 3) r.literalName = After(status, 3);
        }
        else if ((k == "GOODSIG" || k == "BADSIG") && w.size() > 1) {
            EngineSignature s;
            s.kind = k == "GOODSIG" ? EngineSignature::Good : EngineSignature::Bad;
            s.keyId64 = w[1];
            s.userId = After(status, 2);
            r.signatures.push_back(s);
        } else if (k == "VALIDSIG" && w.size() > 3 && !r.signatures.empty()) {
            // VALIDSIG carries only the time here and belongs to the signature added last, so it
            // relies on GOODSIG coming before it. Word 3 is the time in seconds; the word before
            // it is the date.
            r.signatures.back().time = static_cast<uint32_t>(std::strtoul(w[3].c_str(), nullptr, 10));
        } else if (k == "ERRSIG" && w.size() > 6) {
            EngineSignature s;
            s.kind = EngineSignature::NoKey;
            s.keyId64 = w[1];
            // In ERRSIG the time is word 5, after key ID, two algorithm numbers and the signature
            // class. A word that does not start with a number gives 0, which counts as no time.
            s.time = static_cast<uint32_t>(std::strtoul(w[5].c_str(), nullptr, 10));
            r.signatures.push_back(s);
        }
    }
    return r;
}

bool MessageRecovered(const EngineReport& r) {
    // For public-key messages DECRYPTION_OKAY is enough. For conventional ones a literal packet
    // must also have been seen and no NODATA reported.
    return r.decryptionOkay && (!r.symmetric || (r.plaintext && !r.noData));
}

// Compares the full ID exactly, including letter case. The pointer refers into the caller's vector
// and is valid only while that vector is left unchanged.
const RingKey* FindKeyById(const std::vector<RingKey>& keys, const std::string& keyId64) {
    for (const RingKey& k : keys)
        if (k.keyId64 == keyId64) return &k;
    return nullptr;
}

// Takes the first match in ring order and does not look at the revoked or disabled flags, unlike
// ResolveRecipients.
const RingKey* FindKeyByUserId(const std::vector<RingKey>& keys, const std::string& userId) {
    for (const RingKey& k : keys)
        if (KeyMatches(k, userId)) return &k;
    return nullptr;
}

// Encryption is dealt with first, and each failure there returns early with its own exit code, so
// the signature part below runs only for recovered or merely signed input. A message with both a
// pass phrase and key recipients takes the conventional branch.
PgpText DecryptText(const EngineReport& r, const DecryptContext& c) {
    PgpText t;
    t.out = "\n";
    if (r.symmetric) {
        t.out += "File is conventionally encrypted.  Just a moment...";
        if (!MessageRecovered(r)) {
            t.out += "\nYou need a pass phrase to decrypt this file. \n";
            t.out += kUsageHint + 1;
            t.exitCode = kExitDecrypt;
            return t;
        }
        t.out += ".Pass phrase appears good. .\n";
    } else if (!r.encryptedTo.empty()) {
        t.out += "File is encrypted.  Secret key is required to read it. ";
        const RingKey* secret = nullptr;
        // Stops at the first recipient whose key is in the secret ring; secret stays null when
        // there is none.
        for (const std::string& id : r.encryptedTo)
            if ((secret = FindKeyById(c.secring, id)) != nullptr) break;
        if (secret) t.out += KeyLines(*secret);
        if (!r.decryptionOkay) {
            // Both failures share the recipient list and the exit code; having a secret key only
            // adds this line.
            if (secret) t.out += "\n\aError:  Bad pass phrase.\n";
            t.out += "\nThis message can only be read by:\n";
            for (const std::string& id : r.encryptedTo) {
                // Names come from the public ring, then the secret ring, and otherwise the last 8
                // digits of the key ID are shown.
                const RingKey* k = FindKeyById(c.pubring, id);
                if (!k) k = FindKeyById(c.secring, id);
                t.out += "  " + (k && !k->userIds.empty() ? k->userIds[0] : "keyID: " + Short(id)) + "\n";
            }
            t.out += "\n\aYou do not have the secret key needed to decrypt this file.\n";
            t.out += kUsageHint;
            t.exitCode = kExitRsaDecrypt;
            return t;
        }
        t.out += "Pass phrase is good.  Just a moment......\n";
    } else if (r.noData || (r.signatures.empty() && !r.decryptionOkay)) {
        t.out += NotPgpFileText(c.signatureFile);
        t.exitCode = kExitNotPgpFile;
        return t;
    }
    bool good = false;
    for (const EngineSignature& s : r.signatures) {
        t.out += "File has signature.  Public key is required to check signature.\n";
        if (c.detached)
            t.out += "\nFile '" + c.signatureFile + "' has signature, but with no text.\nText is assumed to be in file '" +
                     c.signedFile + "'.\n";
        t.out += SignatureLines(s, c);
        good = good || s.kind == EngineSignature::Good;
    }
    if (c.detached) t.out += "Signature and text are separate.  No output file produced. \n";
    else t.out += "Plaintext filename: " + c.outputName + "\n";
    // One good signature among several is enough. In batch mode this code is also set when the
    // message had no signature at all, so it does not mean that decryption failed.
    if (c.batch && !good) t.exitCode = kExitNoGoodSignature;
    return t;
}

bool ResolveRecipients(const std::vector<std::string>& recipients, const std::vector<RingKey>& pubring,
                       const std::string& pubringName, std::vector<std::string>& keys, PgpText& text) {
    text.out = "\n\nRecipients' public key(s) will be used to encrypt. ";
    for (const std::string& r : recipients) {
        const RingKey* k = nullptr;
        // Disabled keys are passed over in favour of a later match, but a revoked key ends the
        // search and the recipient is refused, even if a usable key follows it in the ring.
        for (const RingKey& candidate : pubring)
            if (!candidate.disabled && KeyMatches(candidate, r)) {
                k = &candidate;
                break;
            }
        if (k && k->revoked) {
            text.out += KeyLines(*k) + "Key has been revoked.\n\n\aSorry, this key has been revoked by its owner.\n";
            // Clearing k sends a revoked key through the not-found branch as well, so both texts
            // appear.
            k = nullptr;
        }
        if (!k) {
            text.out += "\n\aKey matching userid '" + r + "' not found in file '" + pubringName + "'.\n";
            text.out += "\n\aCannot find the public key matching userid '" + r + "'\n";
            text.out += "This user will not be able to decrypt this message.\n\aEncryption error\n";
            text.out += kUsageHint;
            text.exitCode = kExitRsaEncrypt;
            // One bad recipient refuses the whole request, so the IDs gathered so far are dropped
            // and the caller cannot encrypt to a partial list.
            keys.clear();
            return false;
        }
        text.out += KeyLines(*k);
        keys.push_back(k->keyId64);
    }
    return true;
}

bool ResolveSigner(const std::string& signer, const std::vector<RingKey>& secring, const std::string& secringName,
                   std::string& keyId, PgpText& text) {
    text.out += "\nA secret key is required to make a signature. ";
    // An empty signer matches every key, so this yields the first key of the ring, or null for an
    // empty ring.
    const RingKey* k = FindKeyByUserId(secring, signer);
    if (!k) {
        text.out += "\n\aKey matching userid '" + signer + "' not found in file '" + secringName + "'.\n";
        text.out += "\aSignature error\n";
        text.out += kUsageHint;
        text.exitCode = kExitSignature;
        return false;
    }
    if (signer.empty())
        text.out += "\nYou specified no user ID to select your secret key,\nso the default user ID and key will be "
                    "the most recently\nadded key on your secret keyring.\n";
    keyId = k->keyId64;
    return true;
}

std::string SignedText(bool good, bool lineOpen) {
    // lineOpen plays no part here because this text starts with a newline of its own.
    if (!good) return "\n\aError:  Bad pass phrase.\n\aSignature error\n" + std::string(kUsageHint);
    return std::string(lineOpen ? "\n" : "") + "Pass phrase is good.  Just a moment....";
}

std::string SignerKeyLines(const RingKey& key) { return KeyLines(key); }

std::string NotPgpFileText(const std::string& file) {
    return "\a\nError: '" + file + "' is not a ciphertext, signature, or key file.\n" + kUsageHint;
}

std::string MissingFileText(const std::string& file) {
    return "\n\aFile '" + file + "' does not exist.\n" + kUsageHint;
}

bool ConventionalPassMissing(const PgpRequest& request, PgpText& text) {
    // text stays untouched when this returns false. hasPassPhrase is tested rather than the
    // string, so an empty pass phrase given with -z is accepted.
    if (request.action != PgpAction::Conventional || request.hasPassPhrase || !request.batch) return false;
    // One line: PGP's prompt text is followed by its error at once.
    text.out = "\nYou need a pass phrase to encrypt the file. \aEncryption error\n" + std::string(kUsageHint);
    text.exitCode = kExitEncrypt;
    return true;
}
