// Built without RNP: PGP 2.6 keys are served as ever; a command that needs today's keys says
// that this adapter cannot handle them and ends with its command's error code.
#include <cstdio>

#include "adapter/rnp/modern_side.h"

namespace {

class AbsentSide : public AdapterSession, public MessageEngine {
public:
    explicit AbsentSide(AdapterSession&& session) : AdapterSession(std::move(session)) {}
    int Encrypt() override { return Refuse(kExitEncrypt); }
    int ClearSign() override { return Refuse(kExitSignature); }
    int SignDetached() override { return Refuse(kExitSignature); }
    int SignAttached() override { return Refuse(kExitSignature); }
    int Decrypt() override { return Refuse(kExitDecrypt); }
    int KeyCommand() override {
        return Refuse(r_.action == PgpAction::KeyAdd        ? kExitKeyAdd
                      : r_.action == PgpAction::KeyExtract    ? kExitKeyExtract
                      : r_.action == PgpAction::KeyGenerate   ? kExitKeyGenerate
                                                              : kExitKeyView);
    }

private:
    int Refuse(int code) {
        std::printf("\n\aThis needs today's OpenPGP (version 4) keys, and this pgp.exe was built without\n"
                    "the engine for them (RNP). PGP 2.6 keys still work.\n");
        return code;
    }
};

}  // namespace

bool ModernEngineBuilt() { return false; }

ModernKeys ReadModernKeys(const AdapterSession&) { return ModernKeys(); }

std::unique_ptr<MessageEngine> MakeModernSide(AdapterSession&& session) {
    return std::make_unique<AbsentSide>(std::move(session));
}
