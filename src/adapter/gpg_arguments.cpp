/*
 * Turns each step of a PGP command into a GnuPG argument list, and such a list into one Windows
 * command line. Lists start from Base, which maps the EngineSetup to the shared options; a builder
 * then adds its own options and puts the command and its operands last, as GnuPG expects options
 * first. Nothing is run here: the caller starts the engine and feeds its standard input.
 */
#include "adapter/gpg_arguments.h"

namespace {

// --no-default-keyring keeps GnuPG from adding the rings in its home to the two named here.
// --trust-model always accepts keys without a computed trust path, which a hidden run could not
// ask about.
Args Base(const EngineSetup& s) {
    Args a = {"--homedir", s.home, "--no-default-keyring", "--keyring", s.pubring, "--secret-keyring", s.secring,
              "--no-permission-warning", "--no-secmem-warning", "--no-greeting", "--no-auto-check-trustdb",
              "--trust-model", "always", "--allow-weak-digest-algos", "--display-charset", "iso-8859-1",
              "--digest-algo", "MD5", "--cipher-algo", "IDEA", "--compress-algo", "1", "--force-v3-sigs",
              "--no-force-v4-certs",
              // PGP 2.6 makes a conventional key from the pass phrase with MD5; the engine's
              // default (SHA-1) would neither read PGP's messages nor make ones PGP can read.
              "--s2k-digest-algo", "MD5"};
    if (!s.statusFile.empty()) a.insert(a.end(), {"--status-file", s.statusFile});
    // Every file the engine writes is the adapter's own scratch file.
    a.push_back("--yes");
    if (s.batch) a.insert(a.end(), {"--batch", "--no-tty"});
    // GnuPG reads one line from descriptor 0 as the pass phrase, so data or answers on the same
    // stream must come after it.
    if (s.passPhrase) a.insert(a.end(), {"--passphrase-fd", "0"});
    return a;
}

Args With(Args a, std::initializer_list<std::string> more) {
    a.insert(a.end(), more);
    return a;
}

}  // namespace

Args DetachedSignArgs(const EngineSetup& s, const std::string& signer, bool text, const std::string& out,
                      const std::string& in) {
    Args a = With(Base(s), {"--rfc1991"});
    if (!signer.empty()) a.insert(a.end(), {"-u", signer});
    if (text) a.push_back("--textmode");
    return With(a, {"-o", out, "--detach-sign", in});
}

Args EncryptArgs(const EngineSetup& s, const std::vector<std::string>& recipients, const std::string& out,
                 size_t inputSize) {
    // GnuPG cannot measure a pipe, so inputSize must be the exact length of the packets, without
    // the pass phrase line.
    Args a = With(Base(s), {"--rfc1991", "--no-literal", "--set-filesize", std::to_string(inputSize)});
    for (const std::string& r : recipients) a.insert(a.end(), {"-r", r});
    return With(a, {"-o", out, "--encrypt"});
}

Args ConventionalArgs(const EngineSetup& s, const std::string& out, size_t inputSize) {
    return With(Base(s), {"--rfc1991", "--no-literal", "--set-filesize", std::to_string(inputSize), "-o", out,
                          "--symmetric"});
}

Args ClearSignArgs(const EngineSetup& s, const std::string& signer, const std::string& out,
                   const std::string& in) {
    Args a = With(Base(s), {"--rfc1991"});
    if (!signer.empty()) a.insert(a.end(), {"-u", signer});
    a.insert(a.end(), {"-o", out, "--clearsign"});
    if (!in.empty()) a.push_back(in);  // else standard input
    return a;
}

Args DecryptArgs(const EngineSetup& s, const std::string& out, const std::string& in) {
    return With(Base(s), {"-o", out, "--decrypt", in});
}

Args VerifyDetachedArgs(const EngineSetup& s, const std::string& signature, const std::string& file) {
    return With(Base(s), {"--verify", signature, file});
}

Args CheckSignaturesArgs(const EngineSetup& s, const std::string& userId) {
    Args a = With(Base(s), {"--with-colons", "--fixed-list-mode", "--check-sigs"});
    if (!userId.empty()) a.push_back(userId);
    return a;
}

Args SignKeyArgs(const EngineSetup& s, const std::string& userId, const std::string& signer) {
    Args a = Base(s);
    if (!signer.empty()) a.insert(a.end(), {"-u", signer});
    return With(a, {"--sign-key", userId});
}

Args GenerateKeyArgs(const EngineSetup& s) { return With(Base(s), {"--gen-key"}); }

Args ExportSecretKeyArgs(const EngineSetup& s, const std::string& out) {
    // No key is named, so all secret keys in s.secring are exported.
    return With(Base(s), {"-o", out, "--export-secret-keys"});
}

Args SelfSignArgs(const EngineSetup& s, const std::string& keyId) {
    return With(Base(s), {"--allow-non-selfsigned-uid", "-u", keyId, "--sign-key", keyId});
}

namespace {

// The engine's key editor answered through its command channel on standard input.
Args Editor(const EngineSetup& s, bool passPhrase) {
    EngineSetup console = s;
    // Batch mode would keep the editor from asking its questions. Base adds --no-tty only together
    // with --batch, hence the separate one below.
    console.batch = false;
    console.passPhrase = passPhrase;
    return With(Base(console), {"--no-tty", "--allow-non-selfsigned-uid", "--command-fd", "0", "--status-fd", "1"});
}

}  // namespace

Args SignOwnUserIdArgs(const EngineSetup& s, const std::string& keyId) {
    return With(Editor(s, true), {"-u", keyId, "--edit-key", keyId});
}

Args RevokeKeyArgs(const EngineSetup& s, const std::string& keyId, const std::string& out) {
    return With(Editor(s, true), {"-o", out, "--gen-revoke", keyId});
}

Args ProtectKeyArgs(const EngineSetup& s, const std::string& keyId) {
    // passwd runs as the editor's first command, so standard input starts with the answer to its
    // prompt, the new pass phrase, and not with a --passphrase-fd line.
    return With(Editor(s, false), {"--s2k-cipher-algo", "IDEA", "--s2k-digest-algo", "MD5", "--s2k-mode", "0",
                                   "--edit-key", keyId, "passwd"});
}

std::string QuoteWindowsArgument(const std::string& arg) {
    // Backslashes alone need no quotes, so C:\a\b passes unchanged; an empty argument becomes ""
    // or it would vanish from the line.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: n of them become 2n + 1, the last one
        // escaping the quote. One backslash and a quote thus come out as three backslashes and a
        // quote.
        if (c == '"') out.append(backslashes * 2 + 1, '\\');
        else out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

std::string WindowsCommandLine(const std::string& program, const Args& args) {
    std::string line = QuoteWindowsArgument(program);
    for (const std::string& a : args) line += " " + QuoteWindowsArgument(a);
    return line;
}
