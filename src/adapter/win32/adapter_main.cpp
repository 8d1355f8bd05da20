// pgp.exe: takes PGP 2.6 command lines and carries them out with the GnuPG 1.4 engine beside it,
// on the same key rings, printing PGP's texts where a front-end reads them and ending with
// PGP's exit codes. What it writes is readable by PGP 2.6 itself.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "adapter/gpg_arguments.h"
#include "adapter/output_names.h"
#include "adapter/pgp_armor.h"
#include "adapter/pgp_packets.h"
#include "adapter/pgp_report.h"
#include "adapter/pgp_request.h"
#include "adapter/win32/engine_process.h"
#include "common/win32/file_exists.h"
#include "adapter/win32/key_commands.h"
#include "pgp/config_text.h"

namespace {

std::string Env(const char* name, bool* found = nullptr) {
    char small[1];
    DWORD n = GetEnvironmentVariableA(name, small, 0);
    if (found) *found = n > 0;
    if (n == 0) return std::string();
    std::string v(n, '\0');
    n = GetEnvironmentVariableA(name, &v[0], n);
    v.resize(n);
    return v;
}

bool OnSetting(const std::string& config, const char* key) {
    std::string v;
    if (!GetConfigValue(config, key, v)) return false;
    for (char& c : v) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return v == "on" || v == "1" || v == "yes" || v == "true";
}

class Adapter {
public:
    explicit Adapter(const PgpRequest& request) : r_(request) {}
    ~Adapter() {
        ZeroText(pass_);
        ZeroText(zPass_);
        for (const std::string& f : scratch_) WipeScratchFile(f);
        for (const std::string& f : plainScratch_) DeleteFileA(f.c_str());
        if (!statusFile_.empty()) DeleteFileA(statusFile_.c_str());
    }

    int Run();

private:
    void LoadSetup();
    EngineSetup Setup(bool withPass) const;
    // A scratch file beside the given one; wiped at the end unless it holds nothing secret.
    std::string Scratch(const std::string& beside, bool secret = true);
    bool Engine(const Args& args, bool withPass, EngineReport& report, EngineRun* run = nullptr,
                const std::string* otherPass = nullptr, const std::string* input = nullptr);
    int Fail(const std::string& text, int code);
    bool PlaceOutput(const std::string& from, const std::string& to, bool afterLine);
    // cannotCreate: what is printed when the file cannot be made (PGP's own text by default).
    bool WriteOutput(const std::string& to, const std::string& data, bool afterLine, const char* cannotCreate = nullptr);
    bool WriteMessage(const std::string& out, const std::string& data, const std::string* comment,
                      const char* binaryLine);
    bool Signer(std::string& signerKey);
    bool Signed(bool ok);
    bool SignedPackets(std::string& input, std::string& packed);

    int Encrypt();
    int ClearSign();
    int SignDetached();
    int SignAttached();
    int Decrypt();
    bool MakeSignature(const std::string& signerKey, std::string& signature);

    PgpRequest r_;
    std::string pgpPath_, pubringPath_, secringPath_, statusFile_;
    std::vector<RingKey> pub_, sec_;
    std::string pass_, zPass_;
    bool hasPass_ = false;
    bool lineOpen_ = false;  // the last line printed is not ended yet
    std::vector<std::string> scratch_, plainScratch_;
};

void Adapter::LoadSetup() {
    pgpPath_ = Env("PGPPATH");
    if (pgpPath_.empty()) pgpPath_ = AdapterFolder();
    if (pgpPath_.back() != '\\' && pgpPath_.back() != '/') pgpPath_ += '\\';
    std::string config;
    if (!ReadWholeFile(pgpPath_ + "config.txt", config)) ReadWholeFile(pgpPath_ + "pgp.ini", config);
    PgpDefaults defaults;
    defaults.armor = OnSetting(config, "Armor");
    defaults.text = OnSetting(config, "TextMode");
    std::string clearSig;
    defaults.clearSig = !GetConfigValue(config, "ClearSig", clearSig) || OnSetting(config, "ClearSig");
    std::string armorLines;
    if (GetConfigValue(config, "ArmorLines", armorLines)) defaults.armorLines = ArmorLinesValue(armorLines);
    ApplyDefaults(r_, defaults);
    auto ring = [&](const char* key, const char* name) {
        std::string v;
        if (!GetConfigValue(config, key, v)) return pgpPath_ + name;
        if (v.find(':') == std::string::npos && v[0] != '\\' && v[0] != '/') v = pgpPath_ + v;
        return v;
    };
    pubringPath_ = ring("PubRing", "pubring.pgp");
    secringPath_ = ring("SecRing", "secring.pgp");
    std::string data;
    if (ReadWholeFile(pubringPath_, data)) pub_ = ReadRingKeys(data);
    ZeroText(data);
    if (ReadWholeFile(secringPath_, data)) sec_ = ReadRingKeys(data);
    ZeroText(data);
    // The pass phrase: PGPPASS first, as a front-end hands it over; -z as PGP also takes it.
    bool found = false;
    pass_ = Env("PGPPASS", &found);
    hasPass_ = found;
    zPass_ = r_.passPhrase;
    ZeroText(r_.passPhrase);
    if (!hasPass_ && r_.hasPassPhrase) {
        pass_ = zPass_;
        hasPass_ = true;
    }
    char name[MAX_PATH];
    if (GetTempFileNameA(pgpPath_.c_str(), "pgs", 0, name)) statusFile_ = name;
}

EngineSetup Adapter::Setup(bool withPass) const {
    EngineSetup s;
    s.home = pgpPath_.substr(0, pgpPath_.size() - 1);
    s.pubring = pubringPath_;
    s.secring = secringPath_;
    s.statusFile = statusFile_;
    s.batch = r_.batch;
    s.passPhrase = withPass && hasPass_;
    return s;
}

std::string Adapter::Scratch(const std::string& beside, bool secret) {
    std::string f = NewScratchFile(beside);
    if (!f.empty()) (secret ? scratch_ : plainScratch_).push_back(f);
    return f;
}

bool Adapter::Engine(const Args& args, bool withPass, EngineReport& report, EngineRun* runOut,
                     const std::string* otherPass, const std::string* input) {
    if (!statusFile_.empty()) WriteWholeFile(statusFile_, "");
    const std::string* pass = otherPass ? otherPass : withPass && hasPass_ ? &pass_ : nullptr;
    EngineRun run = RunEngine(args, pass, r_.batch, input);
    std::string status;
    ReadWholeFile(statusFile_, status);
    report = ParseEngineOutput(status + run.output);
    if (!run.started) std::printf("\nThe engine %sgpg.exe could not be started.\n", AdapterFolder().c_str());
    if (runOut) *runOut = run;
    return run.started && run.exitCode == 0;
}

int Adapter::Fail(const std::string& text, int code) {
    std::fputs(text.c_str(), stdout);
    return code;
}

// Moves the engine's output into place as PGP would: in batch mode an existing file stays.
// afterLine: what was printed last ended its line.
bool Adapter::PlaceOutput(const std::string& from, const std::string& to, bool afterLine) {
    if (FileExists(to)) {
        const char* start = afterLine ? "\a" : "\n\a";
        if (r_.batch) {
            std::printf("%sOutput file '%s' already exists.\n%s", start, to.c_str(), kUsageHint);
            return false;
        }
        std::printf("%sOutput file '%s' already exists.  Overwrite (y/N)? ", start, to.c_str());
        std::fflush(stdout);
        char answer[16] = "";
        if (!std::fgets(answer, sizeof answer, stdin) || (answer[0] != 'y' && answer[0] != 'Y')) return false;
        SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(to.c_str());
    }
    SetFileAttributesA(from.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (MoveFileA(from.c_str(), to.c_str())) return true;
    std::printf("Can't create output file '%s'\n%s", to.c_str(), kUsageHint);
    return false;
}

bool Adapter::WriteOutput(const std::string& to, const std::string& data, bool afterLine, const char* cannotCreate) {
    std::string staged = Scratch(to);
    if (staged.empty() || !WriteWholeFile(staged, data)) {
        if (cannotCreate) std::fputs(cannotCreate, stdout);
        else std::printf("Can't create output file '%s'\n%s", to.c_str(), kUsageHint);
        return false;
    }
    return PlaceOutput(staged, to, afterLine);
}

// A message as PGP writes it: binary, armored, or armored in parts (+armorlines), each part in
// a file of its own; then PGP's line naming the files (binaryLine for a binary message).
bool Adapter::WriteMessage(const std::string& out, const std::string& data, const std::string* comment,
                           const char* binaryLine) {
    const bool encrypted = binaryLine[0] == '.';
    const char* lead = encrypted ? ".\n" : "\n";
    // An encrypted message that cannot be written (its folder missing) ends at PGP's progress dot.
    const char* cannotCreate = encrypted ? "." : nullptr;
    if (!r_.armor) {
        if (!WriteOutput(out, data, false, cannotCreate)) return false;
        std::printf("%s%s\n", binaryLine, out.c_str());
        return true;
    }
    const std::vector<std::string> parts = ArmorParts(data, comment, r_.armorLines);
    if (parts.size() == 1) {
        if (!WriteOutput(out, parts[0], false, cannotCreate)) return false;
        std::printf("%sTransport armor file: %s\n", lead, out.c_str());
        return true;
    }
    std::string names;
    for (size_t n = 1; n <= parts.size(); ++n) {
        const std::string name = MultiPartFileName(out, static_cast<int>(n), static_cast<int>(parts.size()));
        if (!WriteOutput(name, parts[n - 1], false, n == 1 ? cannotCreate : nullptr)) return false;
        names += (n > 1 ? ", " : "") + name;
    }
    std::printf("%sTransport armor files: %s\n", lead, names.c_str());
    return true;
}

// PGP's report after the engine signed (or did not).
bool Adapter::Signed(bool ok) {
    std::fputs(SignedText(ok, lineOpen_).c_str(), stdout);
    lineOpen_ = false;
    return ok;
}

// The secret key for -u, and its lines when the engine will ask for its pass phrase.
bool Adapter::Signer(std::string& signerKey) {
    PgpText s;
    if (!ResolveSigner(r_.signer, sec_, secringPath_, signerKey, s)) {
        std::fputs(s.out.c_str(), stdout);
        return false;
    }
    std::fputs(s.out.c_str(), stdout);
    lineOpen_ = !s.out.empty() && s.out.back() != '\n';
    const RingKey* key = FindKeyById(sec_, signerKey);
    if (!hasPass_ && key) {
        std::fputs(SignerKeyLines(*key).c_str() + (lineOpen_ ? 0 : 1), stdout);
        lineOpen_ = false;
    }
    return true;
}

bool Adapter::MakeSignature(const std::string& signerKey, std::string& signature) {
    std::string sig = Scratch(r_.file, false);
    EngineReport rep;
    bool ok = Engine(DetachedSignArgs(Setup(true), "0x" + signerKey, r_.text, sig, r_.file), true, rep) &&
              ReadWholeFile(sig, signature) && !signature.empty();
    return Signed(ok);
}

// The signature (when asked for) and the literal data, compressed as PGP 2.6 stores them.
bool Adapter::SignedPackets(std::string& input, std::string& packed) {
    std::string payload;
    if (r_.sign || r_.action == PgpAction::SignAttached || r_.action == PgpAction::ClearSign) {
        std::string signerKey;
        if (!Signer(signerKey) || !MakeSignature(signerKey, payload)) return false;
    }
    // The signature goes before the literal data, as PGP 2.6 writes and reads it.
    std::string data = r_.text ? CanonicalText(input) : input;
    ZeroText(input);
    std::string literal = LiteralPacket(r_.text ? 't' : 'b', FileNamePart(r_.file),
                                        static_cast<uint32_t>(std::time(nullptr)), data);
    ZeroText(data);
    payload += literal;
    ZeroText(literal);
    packed = CompressedPacket(payload);
    ZeroText(payload);
    return true;
}

int Adapter::Encrypt() {
    std::string input;
    if (!ReadWholeFile(r_.file, input)) return Fail(MissingFileText(r_.file), kExitFileNotFound);
    std::vector<std::string> keys;
    PgpText text;
    if (r_.action == PgpAction::Encrypt && !ResolveRecipients(r_.userIds, pub_, pubringPath_, keys, text))
        return Fail(text.out, text.exitCode);
    std::fputs(text.out.c_str(), stdout);
    if (ConventionalPassMissing(r_, text)) return Fail(text.out, text.exitCode);
    std::string packed;
    if (!SignedPackets(input, packed)) return kExitSignature;
    if (packed.empty()) return Fail("\n\aCompression error\n", kExitEncrypt);
    // One engine run: the packets go to it through its standard input, in no file.
    std::string sealed = Scratch(r_.file, false);
    std::vector<std::string> recipients;
    for (const std::string& k : keys) recipients.push_back("0x" + k);
    EngineReport rep;
    bool ok;
    if (r_.action == PgpAction::Encrypt) {
        ok = Engine(EncryptArgs(Setup(false), recipients, sealed, packed.size()), false, rep, nullptr, nullptr, &packed);
    } else {
        // The conventional pass phrase: -z, else the engine asks in the console.
        EngineSetup s = Setup(false);
        s.passPhrase = r_.hasPassPhrase;
        ok = Engine(ConventionalArgs(s, sealed, packed.size()), false, rep, nullptr,
                    r_.hasPassPhrase ? &zPass_ : nullptr, &packed);
    }
    ZeroText(packed);
    std::string cipher;
    if (!ok || !ReadWholeFile(sealed, cipher) || cipher.empty())
        return Fail("\n\aEncryption error\n" + std::string(kUsageHint), kExitEncrypt);
    const std::string out = CryptOutputName(r_.file, r_.output, r_.armor, false);
    if (!WriteMessage(out, cipher, r_.hasComment ? &r_.comment : nullptr, ".\nCiphertext file: ")) return kExitOutputExists;
    return kExitOk;
}

int Adapter::ClearSign() {
    std::string input;
    if (!ReadWholeFile(r_.file, input)) return Fail(MissingFileText(r_.file), kExitFileNotFound);
    // An empty text has no lines to show: PGP makes an armored signed message of it.
    if (input.empty()) return SignAttached();
    std::string signerKey;
    if (!Signer(signerKey)) return kExitSignature;
    // One more line end: the signed text then keeps its last line end, as PGP 2.6 signs and reads it.
    input += "\n";
    // The clear-signed text goes out in clear beside it: its scratch copy needs no wipe.
    std::string signedFile = Scratch(r_.file, false), text;
    EngineReport rep;
    bool ok = Engine(ClearSignArgs(Setup(true), "0x" + signerKey, signedFile, ""), true, rep, nullptr, nullptr, &input) &&
              ReadWholeFile(signedFile, text) && !text.empty();
    ZeroText(input);
    if (!Signed(ok)) return kExitSignature;
    const std::string out = CryptOutputName(r_.file, r_.output, true, false);
    if (!WriteOutput(out, PgpArmorHeaders(text, r_.hasComment ? &r_.comment : nullptr), false)) return kExitOutputExists;
    std::printf("\nClear signature file: %s\n", out.c_str());
    return kExitOk;
}

int Adapter::SignDetached() {
    if (!FileExists(r_.file)) return Fail(MissingFileText(r_.file), kExitFileNotFound);
    std::string signerKey, signature;
    if (!Signer(signerKey) || !MakeSignature(signerKey, signature)) return kExitSignature;
    const std::string out = CryptOutputName(r_.file, r_.output, r_.armor, true);
    if (!WriteOutput(out, r_.armor ? ArmorBlock(signature, "MESSAGE", nullptr) : signature, false))
        return kExitOutputExists;
    std::printf("\nSignature file: %s\n", out.c_str());
    return kExitOk;
}

int Adapter::SignAttached() {
    std::string input, packed;
    if (!ReadWholeFile(r_.file, input)) return Fail(MissingFileText(r_.file), kExitFileNotFound);
    if (!SignedPackets(input, packed)) return kExitSignature;
    if (packed.empty()) return Fail("\n\aCompression error\n", kExitSignature);
    const std::string out = CryptOutputName(r_.file, r_.output, r_.armor, false);
    if (!WriteMessage(out, packed, nullptr, "\nSignature file: ")) return kExitOutputExists;
    return kExitOk;
}

int Adapter::Decrypt() {
    std::string input;
    if (!ReadWholeFile(r_.file, input)) return Fail(MissingFileText(r_.file), kExitFileNotFound);
    DecryptContext c;
    c.pubring = pub_;
    c.secring = sec_;
    c.pubringName = pubringPath_;
    c.batch = r_.batch;
    EngineReport rep;
    auto checkDetached = [&]() {
        c.detached = true;
        c.signatureFile = r_.file;
        c.signedFile = r_.secondFile;
        c.signatureTime = FirstSignatureTime(input);
        Engine(VerifyDetachedArgs(Setup(false), r_.file, r_.secondFile), false, rep);
        PgpText t = DecryptText(rep, c);
        return Fail(t.out, t.exitCode);
    };
    if (r_.action == PgpAction::CheckDetached) {
        if (!FileExists(r_.secondFile))
            return Fail(MissingFileText(r_.secondFile), kExitFileNotFound);
        return checkDetached();
    }
    // The input as PGP 2.6 reads it: no PGP data, broken armor and multi-part messages are
    // told apart before the engine sees them.
    PgpInput in = ReadPgpInput(input, r_.file, [](const std::string& name, std::string& data) {
        return ReadWholeFile(name, data);
    });
    std::fputs(in.text.c_str(), stdout);
    if (in.kind == PgpInput::NotPgp || in.kind == PgpInput::BadArmor) return kExitNotPgpFile;
    // A separate signature alone: its text is taken to be in the file of the same name without
    // the signature's extension.
    if ((in.kind == PgpInput::Binary || in.kind == PgpInput::Armored) &&
        OnlySignatures(in.kind == PgpInput::Binary ? input : in.data) && HasExtension(r_.file) &&
        FileExists(NameStem(r_.file))) {
        r_.secondFile = NameStem(r_.file);
        return checkDetached();
    }
    std::string message = r_.file;
    if (in.kind == PgpInput::MultiPart) {
        message = Scratch(r_.file, false);
        if (message.empty() || !WriteWholeFile(message, in.data)) return Fail("\n\aCannot create temporary file '" + message + "'\n", kExitNotPgpFile);
        input = in.data;
    }
    const bool clearSigned = in.kind == PgpInput::ClearSigned;
    c.signatureTime = FirstSignatureTime(input);
    ZeroText(input);
    std::string plain = Scratch(r_.file);
    Engine(DecryptArgs(Setup(!clearSigned), plain, message), !clearSigned, rep);
    const std::string out = DecryptOutputName(r_.file, r_.output, r_.keepName, rep.literalName);
    c.outputName = out;
    c.signatureFile = r_.file;
    PgpText t = DecryptText(rep, c);
    const bool produced = MessageRecovered(rep) || (!rep.signatures.empty() && rep.encryptedTo.empty() && !rep.symmetric);
    std::fputs(t.out.c_str(), stdout);
    if (produced && clearSigned) {
        std::string text;
        if (!ReadWholeFile(plain, text)) return kExitOutputExists;
        std::string pgpText = ClearSignedTextAsPgp(text);
        ZeroText(text);
        const bool placed = WriteOutput(out, pgpText, true);
        ZeroText(pgpText);
        return placed ? t.exitCode : kExitOutputExists;
    }
    if (produced && !PlaceOutput(plain, out, true)) return kExitOutputExists;
    return t.exitCode;
}

int Adapter::Run() {
    if (r_.action == PgpAction::Invalid) {
        std::printf("\nInvalid arguments: %s.\n%s", r_.error.c_str(), kUsageHint);
        return kExitBadArgument;
    }
    if (r_.action == PgpAction::Help) {
        std::printf("\nThis PGP 2.6 command adapter carries out PGP's commands with GnuPG 1.4:\n"
                    "  -e[a][t][s] file userid...   encrypt (and sign)     -c[a][t][s] file   conventional\n"
                    "  -sta file                    clear-sign             -sb file           detached signature\n"
                    "  file [-o out]                decrypt or check       sigfile file       check a signature\n"
                    "  -ka file  -kxa userid file  -kv[c] userid  -kc userid  -kr -kd -ks -ke userid\n");
        return kExitBadArgument;
    }
    LoadSetup();
    KeyCommandContext k{r_, pgpPath_, pubringPath_, secringPath_, pub_, sec_, Setup(false)};
    switch (r_.action) {
    case PgpAction::Encrypt:
    case PgpAction::Conventional: return Encrypt();
    case PgpAction::ClearSign: return ClearSign();
    case PgpAction::SignDetached: return SignDetached();
    case PgpAction::SignAttached: return SignAttached();
    case PgpAction::Decrypt:
    case PgpAction::CheckDetached: return Decrypt();
    default: return RunKeyCommand(k);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Whole lines to the console, not one call per character; flushed before the engine runs
    // and before every question.
    static char outBuffer[16384], errBuffer[512];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
    std::setvbuf(stderr, errBuffer, _IOFBF, sizeof errBuffer);
    std::fputs("PGP 2.6 command adapter - the GnuPG 1.4 engine on PGP 2.x key rings.\n", stderr);
    std::fflush(stderr);
    std::vector<std::string> args(argv + 1, argv + argc);
    PgpRequest request = ParsePgpArguments(args);
    for (std::string& a : args) ZeroText(a);
    for (int i = 1; i < argc; ++i)
        for (char* p = argv[i]; *p; ++p) *p = 0;  // a -z pass phrase does not stay in memory
    int code;
    {
        Adapter adapter(request);
        ZeroText(request.passPhrase);
        code = adapter.Run();
    }
    std::fflush(stdout);
    return code;
}
