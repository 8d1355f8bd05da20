// The engine's arguments for each step of a PGP 2.6 command. Every output the engine makes is
// in PGP 2.6's forms: version 3 signatures with MD5, IDEA, old packet formats.
#pragma once

#include <string>
#include <vector>

struct EngineSetup {
    std::string home;     // the engine's own files (trust data, random seed)
    std::string pubring;
    std::string secring;
    std::string statusFile;   // the engine's status lines go there
    bool batch = true;        // hidden run: the engine asks nothing
    bool passPhrase = false;  // the pass phrase arrives on standard input
};

using Args = std::vector<std::string>;

Args DetachedSignArgs(const EngineSetup& s, const std::string& signer, bool text, const std::string& out,
                      const std::string& in);
// Encrypts the packets arriving on standard input (inputSize bytes, after the pass phrase line
// when there is one) as they stand: the engine writes PGP 2.6's encrypted packet of that length.
Args EncryptArgs(const EngineSetup& s, const std::vector<std::string>& recipients, const std::string& out,
                 size_t inputSize);
Args ConventionalArgs(const EngineSetup& s, const std::string& out, size_t inputSize);
// An empty in: the text arrives on standard input.
Args ClearSignArgs(const EngineSetup& s, const std::string& signer, const std::string& out,
                   const std::string& in);
Args DecryptArgs(const EngineSetup& s, const std::string& out, const std::string& in);
Args VerifyDetachedArgs(const EngineSetup& s, const std::string& signature, const std::string& file);
Args CheckSignaturesArgs(const EngineSetup& s, const std::string& userId);
Args SignKeyArgs(const EngineSetup& s, const std::string& userId, const std::string& signer);
// Key generation in a scratch home: the parameters arrive on standard input; the engine's key
// is exported unprotected, moved into version 3 packets, certified by itself and protected.
Args GenerateKeyArgs(const EngineSetup& s);
Args ExportSecretKeyArgs(const EngineSetup& s, const std::string& out);
Args SelfSignArgs(const EngineSetup& s, const std::string& keyId);
// A user ID of one's own key certified by the key: the pass phrase, "uid N", "sign", "y" and
// "save" arrive on standard input.
Args SignOwnUserIdArgs(const EngineSetup& s, const std::string& keyId);
// A compromise certificate of one's own key, armored into out: the pass phrase and "y" arrive
// on standard input.
Args RevokeKeyArgs(const EngineSetup& s, const std::string& keyId, const std::string& out);
// The secret key protected as PGP 2.6 protects it (IDEA, simple string-to-key with MD5); the new
// pass phrase and "save" arrive on standard input.
Args ProtectKeyArgs(const EngineSetup& s, const std::string& keyId);

// One argument quoted for a Windows command line as the C runtime splits it again.
std::string QuoteWindowsArgument(const std::string& arg);
std::string WindowsCommandLine(const std::string& program, const Args& args);
