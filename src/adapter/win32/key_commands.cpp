#include "adapter/win32/key_commands.h"

#include <windows.h>

#include <cstdio>

#include "adapter/output_names.h"
#include "adapter/pgp_report.h"
#include "adapter/win32/engine_process.h"
#include "common/win32/file_exists.h"

namespace {

int Print(const PgpText& t) {
    std::fputs(t.out.c_str(), stdout);
    return t.exitCode;
}

// Runs the engine's own dialogue in the console.
int Interactive(const KeyCommandContext& k, const Args& args, int failure) {
    std::fflush(stdout);
    EngineRun run = RunEngine(args, nullptr, false);
    if (!run.started) {
        std::printf("\nThe engine %sgpg.exe could not be started.\n", AdapterFolder().c_str());
        return failure;
    }
    (void)k;
    return run.exitCode == 0 ? kExitOk : failure;
}

const char* UserIdOf(const KeyCommandContext& k) {
    return k.request.userIds.empty() ? "" : k.request.userIds[0].c_str();
}

int Extract(const KeyCommandContext& k) {
    const RingKey* key = FindKeyByUserId(k.pubring, UserIdOf(k));
    if (!key) {
        std::printf("\nKey matching userid '%s' not found in file '%s'.\n", UserIdOf(k), k.pubringPath.c_str());
        return kExitKeyExtract;
    }
    std::string scratch = NewScratchFile(k.request.secondFile.empty() ? std::string() : k.request.secondFile);
    EngineSetup s = k.setup;
    s.batch = true;
    std::string block;
    EngineRun run = RunEngine(ExportArgs(s, "0x" + key->keyId64, scratch), nullptr, true);
    bool ok = run.exitCode == 0 && ReadWholeFile(scratch, block) && !block.empty();
    WipeScratchFile(scratch);
    if (!ok) {
        std::printf("\nKey extract error.\n");
        return kExitKeyExtract;
    }
    std::string text = block;
    if (k.request.armor) {
        text = "Type Bits/KeyID    Date       User ID\r\n";
        std::string listing = PgpKeyListing(*key, false), crlf;
        for (char c : listing) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        text += crlf + "\r\n" + ArmorBlock(block, "PUBLIC KEY BLOCK", nullptr);
    }
    std::string out = k.request.secondFile;
    if (out.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return kExitOk;
    }
    if (!HasExtension(out)) out += k.request.armor ? ".asc" : ".pgp";
    if (FileExists(out) && k.request.batch) {
        std::printf("\nOutput file '%s' already exists.\n", out.c_str());
        return kExitOutputExists;
    }
    if (!WriteWholeFile(out, text)) {
        std::printf("\nCannot write the key file '%s'.\n", out.c_str());
        return kExitKeyExtract;
    }
    std::printf("\nExtracting from key ring: '%s', userid \"%s\".\n", k.pubringPath.c_str(), UserIdOf(k));
    std::printf("\nKey for user ID: %s\n", key->userIds.empty() ? "" : key->userIds[0].c_str());
    std::printf("%u-bit key, key ID %s, created %s\n\nTransport armor file: %s\nKey extracted to file '%s'.\n",
                key->bits, key->ShortId().c_str(), PgpDate(key->created).c_str(), out.c_str(), out.c_str());
    return kExitOk;
}

// PGP keeps "disabled" in the key's trust byte, which front-ends read from the ring.
int ToggleDisabled(const KeyCommandContext& k, const RingKey& key) {
    std::string ring;
    if (!ReadWholeFile(k.pubringPath, ring)) return kExitKeyEdit;
    size_t pos = 0;
    std::vector<RingKey> seen;
    while (pos + 2 < ring.size()) {
        unsigned char ctb = static_cast<unsigned char>(ring[pos]);
        int lenType = ctb & 3, tag = (ctb >> 2) & 15;
        size_t lenBytes = lenType == 0 ? 1 : lenType == 1 ? 2 : 4;
        if (!(ctb & 0x80) || lenType == 3 || pos + 1 + lenBytes > ring.size()) break;
        size_t length = 0;
        for (size_t i = 0; i < lenBytes; ++i) length = length << 8 | static_cast<unsigned char>(ring[pos + 1 + i]);
        size_t next = pos + 1 + lenBytes + length;
        if (next > ring.size()) break;
        if (tag == 6) {
            std::vector<RingKey> one = ReadRingKeys(ring.substr(pos, next - pos));
            if (!one.empty() && one[0].keyId64 == key.keyId64) {
                // A key the engine added has no trust packet of PGP's after it: it gets one.
                const bool hasTrust = next + 3 <= ring.size() && static_cast<unsigned char>(ring[next]) == 0xB0 &&
                                      ring[next + 1] == 1;
                const bool disabled = hasTrust && (static_cast<unsigned char>(ring[next + 2]) & 0x20) != 0;
                std::printf("\n%s%s this key (y/N)? ", disabled ? "Key is disabled.\n" : "",
                            disabled ? "Enable" : "Disable");
                std::fflush(stdout);
                char answer[16] = "";
                if (!std::fgets(answer, sizeof answer, stdin) || (answer[0] != 'y' && answer[0] != 'Y'))
                    return kExitOk;
                if (hasTrust)
                    ring[next + 2] = static_cast<char>(static_cast<unsigned char>(ring[next + 2]) ^ 0x20);
                else
                    ring.insert(next, std::string("\xB0\x01\x20", 3));
                std::string staged = NewScratchFile(k.pubringPath);
                if (staged.empty() || !WriteWholeFile(staged, ring)) return kExitKeyEdit;
                SetFileAttributesA(staged.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (!MoveFileExA(staged.c_str(), k.pubringPath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
                    DeleteFileA(staged.c_str());
                    return kExitKeyEdit;
                }
                std::printf("\nKey %s.\n", disabled ? "enabled" : "disabled");
                return kExitOk;
            }
        }
        pos = next;
    }
    std::printf("\nThe key was not found in '%s'.\n", k.pubringPath.c_str());
    return kExitKeyEdit;
}

}  // namespace

int RunKeyCommand(const KeyCommandContext& k) {
    EngineSetup console = k.setup;
    console.batch = false;
    switch (k.request.action) {
    case PgpAction::KeyGenerate:
        std::printf("\nKey generation is not available: GnuPG 1.4 makes only version 4 keys, which PGP 2.x\n"
                    "key rings do not hold. Make keys for these rings with PGP 2.6 or with the key tool\n"
                    "(tools/pgp-keytool.py), and add them with -ka.\n");
        return kExitKeyGenerate;
    case PgpAction::KeyView:
    case PgpAction::KeyFingerprint:
        return Print(KeyListingText(k.pubring, k.pubringPath, UserIdOf(k), k.request.action == PgpAction::KeyFingerprint));
    case PgpAction::KeyCheck: {
        EngineSetup s = k.setup;
        s.batch = true;
        EngineRun run = RunEngine(CheckSignaturesArgs(s, UserIdOf(k)), nullptr, true);
        return Print(KeyCheckText(run.output, k.pubringPath, UserIdOf(k)));
    }
    case PgpAction::KeyExtract:
        return Extract(k);
    case PgpAction::KeyAdd: {
        if (!FileExists(k.request.file)) {
            std::printf("\nKey file '%s' does not exist.\n", k.request.file.c_str());
            return kExitKeyAdd;
        }
        std::printf("\nLooking for new keys...\n");
        EngineSetup s = k.setup;
        s.batch = true;
        EngineRun run = RunEngine(ImportArgs(s, k.request.file), nullptr, true);
        for (size_t pos = 0; pos < run.output.size();) {
            size_t end = run.output.find('\n', pos);
            std::string line = run.output.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            pos = end == std::string::npos ? run.output.size() : end + 1;
            if (line.compare(0, 5, "gpg: ") == 0 && line.find("iconv") == std::string::npos &&
                line.find("iconv.html") == std::string::npos)
                std::printf("%s\n", line.c_str() + 5);
        }
        return run.exitCode == 0 ? kExitOk : kExitKeyAdd;
    }
    case PgpAction::KeyRemove:
        return Interactive(k, RemoveKeyArgs(console, UserIdOf(k)), kExitKeyRemove);
    case PgpAction::KeySign:
        return Interactive(k, SignKeyArgs(console, UserIdOf(k), k.request.signer), kExitKeySign);
    case PgpAction::KeyEdit:
        return Interactive(k, EditKeyArgs(console, UserIdOf(k)), kExitKeyEdit);
    case PgpAction::KeyDisable: {
        const RingKey* key = FindKeyByUserId(k.pubring, UserIdOf(k));
        if (!key) {
            std::printf("\nKey matching userid '%s' not found in file '%s'.\n", UserIdOf(k), k.pubringPath.c_str());
            return kExitKeyEdit;
        }
        if (FindKeyById(k.secring, key->keyId64)) {
            std::printf("\nThis is your own key: revoking it is done in the engine's key editor.\n"
                        "Type \"revkey\" to revoke it, then \"save\".\n");
            return Interactive(k, EditKeyArgs(console, "0x" + key->keyId64), kExitKeyEdit);
        }
        return ToggleDisabled(k, *key);
    }
    default:
        return kExitBadArgument;
    }
}
