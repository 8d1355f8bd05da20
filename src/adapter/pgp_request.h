// A PGP 2.6 command line taken apart: what the adapter is asked to do, on which files, for whom.
#pragma once

#include <string>
#include <vector>

enum class PgpAction {
    Decrypt,          // a file alone: decrypt, or check the signature it carries
    CheckDetached,    // a signature file and the signed file
    Encrypt,          // -e, -es: to recipients
    Conventional,     // -c, -cs
    ClearSign,        // -st (clear-signed text)
    SignAttached,     // -s
    SignDetached,     // -sb
    KeyAdd,           // -ka file
    KeyExtract,       // -kx[a] userid [file]
    KeyView,          // -kv userid
    KeyFingerprint,   // -kvc userid
    KeyCheck,         // -kc userid
    KeyRemove,        // -kr userid
    KeyDisable,       // -kd userid (revoke one's own, disable or enable another's)
    KeySign,          // -ks userid [-u signer]
    KeyEdit,          // -ke userid
    KeyGenerate,      // -kg
    Help,             // -h
    Invalid,          // anything else; error holds why
};

// How many certifications make a user ID valid: COMPLETES_NEEDED by completely trusted
// introducers, MARGINALS_NEEDED by marginally trusted ones (or a mix of both).
struct TrustCounts {
    int completes = 1;
    int marginals = 2;
};
constexpr int kMaxTrustCount = 100;
// A count of config.txt, read as PGP reads a number; none, or one below 1, gives fallback, a
// larger one than kMaxTrustCount gives kMaxTrustCount.
int TrustCountValue(const std::string& text, int fallback);

struct PgpRequest {
    PgpAction action = PgpAction::Invalid;
    bool armor = false;        // "a" or +armor=on
    bool text = false;         // "t" or +textmode=on
    bool sign = false;         // "s" with -e or -c
    bool batch = false;        // +batchmode
    bool keepName = false;     // -p
    bool verbose = false;      // -kvv: with the signatures
    std::string file;          // the first operand
    std::string secondFile;    // CheckDetached: the signed file; KeyExtract: the output file; -kv, -kc: the ring
    std::vector<std::string> userIds;  // recipients, or the key operand of a key command
    std::string signer;        // -u
    std::string output;        // -o
    std::string comment;       // +comment=
    bool hasComment = false;
    bool clearSig = true;      // +clearsig: -sta makes a clear signature
    bool hasClearSig = false;
    int armorLines = 0;        // +armorlines: armor lines per part (0: one part)
    bool hasArmorLines = false;
    TrustCounts trustCounts;   // config.txt's COMPLETES_NEEDED and MARGINALS_NEEDED
    std::string passPhrase;    // -z (PGPPASS is preferred by the caller; never printed)
    bool hasPassPhrase = false;
    std::string error;         // Invalid: the reason
    // -kg after its first question: whether the key is of today's kind, the size of PGP 2.6's RSA
    // key when a number answered it (0: asked next), and for a key of today's kind whether it is
    // RSA 3072 (else Ed25519/Cv25519).
    bool todaysKey = false;
    unsigned keyBits = 0;
    bool rsaKey = false;
};

// Takes the arguments after the program name, as the C runtime split them. Config settings
// (+name=value) may stand anywhere; option letters may be grouped ("-east").
PgpRequest ParsePgpArguments(const std::vector<std::string>& args);

// Settings of PGP's configuration file that change a command's meaning.
struct PgpDefaults {
    bool armor = false;
    bool text = false;
    bool clearSig = true;
    int armorLines = 0;
};
void ApplyDefaults(PgpRequest& request, const PgpDefaults& defaults);

// The number of +armorlines or ArmorLines, read as PGP reads a number (leading digits); none or a
// negative one is 0, and a larger one than kMaxArmorLines is kMaxArmorLines: the bytes of a part
// (48 a line) then still fit in 32 bits.
constexpr int kMaxArmorLines = 89478485;
int ArmorLinesValue(const std::string& text);

// PGP's exit codes.
enum PgpExit : int {
    kExitOk = 0,
    kExitNoGoodSignature = 1,   // batch decrypt/check without a good signature
    kExitFileNotFound = 2,
    kExitOutputExists = 3,
    kExitNotPgpFile = 3,        // no PGP data, or armor that cannot be read
    kExitBadArgument = 5,
    kExitKeyGenerate = 10,
    kExitKeyAdd = 12,
    kExitKeyExtract = 13,
    kExitKeyEdit = 14,
    kExitKeyView = 15,
    kExitNoMatchingKey = 67,    // -kv and -kvc: no key matches the user ID
    kExitKeyRemove = 16,
    kExitKeyCheck = 17,
    kExitKeySign = 18,
    kExitSignature = 20,
    kExitRsaEncrypt = 21,
    kExitEncrypt = 22,
    kExitRsaDecrypt = 31,
    kExitDecrypt = 32,
};
