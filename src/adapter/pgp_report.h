// What the engine reported (its status lines and messages), and PGP 2.6's texts for it: the
// lines a front-end reads from PGP's captured output, and PGP's exit codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adapter/pgp_packets.h"
#include "adapter/pgp_request.h"

struct EngineSignature {
    // Weak: the signature matches, but its hash is no longer safe; it does not count as good.
    enum Kind { Good, Bad, NoKey, Weak } kind = NoKey;
    std::string hash;    // Weak: the hash's name
    std::string keyId64;
    std::string userId;
    uint32_t time = 0;   // 0 when the engine did not say
};

struct EngineReport {
    std::vector<std::string> encryptedTo;   // long key IDs
    bool symmetric = false;
    bool goodPassPhrase = false;
    bool badPassPhrase = false;
    bool decryptionFailed = false;
    bool decryptionOkay = false;
    bool noData = false;
    bool signatureCreated = false;
    bool plaintext = false;                 // a literal data packet was found
    std::string literalName;                // the file name stored in the message
    std::vector<EngineSignature> signatures;
    std::vector<std::string> messages;      // the engine's own lines, without "gpg: "
};

// Reads the engine's merged output: "[GNUPG:] " status lines and its "gpg: " messages.
EngineReport ParseEngineOutput(const std::string& output);

// Whether the message was decrypted. A conventional message of PGP 2.6 carries no check the
// engine reads, so a wrong pass phrase still "decrypts" to data holding no literal packet.
bool MessageRecovered(const EngineReport& report);

const RingKey* FindKeyById(const std::vector<RingKey>& keys, const std::string& keyId64);
const RingKey* FindKeyByUserId(const std::vector<RingKey>& keys, const std::string& userId);

struct PgpText {
    std::string out;   // standard output, "\n" line ends
    int exitCode = 0;
};

struct DecryptContext {
    std::vector<RingKey> pubring, secring;
    std::string pubringName;     // as PGP names it in its messages
    std::string outputName;      // "Plaintext filename: "
    bool batch = true;
    bool detached = false;       // checking a separate signature file
    std::string signatureFile, signedFile;
    uint32_t signatureTime = 0;  // when the engine does not say (bad signatures)
};

PgpText DecryptText(const EngineReport& report, const DecryptContext& context);

// The lines PGP prints before encrypting, and the error for a recipient it cannot use.
// recipients are PGP user IDs; keys receives the long key IDs to encrypt to. False: refused.
bool ResolveRecipients(const std::vector<std::string>& recipients, const std::vector<RingKey>& pubring,
                       const std::string& pubringName, std::vector<std::string>& keys, PgpText& text);

// The secret key for -u (or the ring's first, most recently added key). False: none matches.
// The key's own lines are left to SignerKeyLines: PGP shows them only when it asks. With -u the
// text ends on an open line ("... make a signature. "), which what follows ends.
bool ResolveSigner(const std::string& signer, const std::vector<RingKey>& secring, const std::string& secringName,
                   std::string& keyId, PgpText& text);

// What PGP prints once the signature was made (good) or the pass phrase refused; lineOpen: the
// line before it is not ended yet.
std::string SignedText(bool good, bool lineOpen);

// "Key for user ID: ..." and the key's size, ID and date.
std::string SignerKeyLines(const RingKey& key);

// "File '...' does not exist." with the usage hint (exit kExitFileNotFound).
std::string MissingFileText(const std::string& file);

// Conventional encryption in batch mode without -z has no pass phrase to take (PGPPASS is kept
// for secret keys): true with PGP's refusal and exit code in text.
bool ConventionalPassMissing(const PgpRequest& request, PgpText& text);

// The error for input that holds no PGP data, with the usage hint (exit kExitNotPgpFile).
std::string NotPgpFileText(const std::string& file);

extern const char kUsageHint[];  // "For a usage summary, type:  pgp -h" and the guide line
