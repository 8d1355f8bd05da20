// The side of the engine seam for PGP 2.6 keys: PGP 2.6 command lines carried out with the GnuPG
// 1.4 engine beside the adapter, on the same key rings, printing PGP's texts where a front-end
// reads them and ending with PGP's exit codes. What it writes is readable by PGP 2.6 itself.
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
#include "adapter/win32/message_engine.h"
#include "common/win32/file_exists.h"
#include "adapter/win32/key_commands.h"

namespace {

class Adapter : public AdapterSession, public MessageEngine {
public:
    explicit Adapter(AdapterSession&& session) : AdapterSession(std::move(session)) {}

    int Encrypt() override;
    int ClearSign() override;
    int SignDetached() override;
    int SignAttached() override;
    int Decrypt() override;
    int KeyCommand() override;

private:
    EngineSetup Setup(bool withPass) const;
    bool Engine(const Args& args, bool withPass, EngineReport& report, EngineRun* run = nullptr,
                const std::string* otherPass = nullptr, const std::string* input = nullptr);
    bool Signer(std::string& signerKey);
    bool Signed(bool ok);
    bool SignedPackets(std::string& input, std::string& packed);
    bool MakeSignature(const std::string& signerKey, std::string& signature);

    bool lineOpen_ = false;  // the last line printed is not ended yet
};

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

int Adapter::KeyCommand() {
    KeyCommandContext k{r_, pgpPath_, pubringPath_, secringPath_, pub_, sec_, Setup(false)};
    return RunKeyCommand(k);
}

}  // namespace

std::unique_ptr<MessageEngine> MakeGnupgSide(AdapterSession&& session) {
    return std::make_unique<Adapter>(std::move(session));
}
