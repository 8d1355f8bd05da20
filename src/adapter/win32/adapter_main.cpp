// pgp.exe: takes PGP 2.6 command lines and carries them out with the engine chosen for the keys
// involved (GnuPG 1.4 for PGP 2.6 keys, on the same key rings), printing PGP's texts where a
// front-end reads them and ending with PGP's exit codes.
#include <cstdio>
#include <string>
#include <vector>

#include "adapter/pgp_report.h"
#include "adapter/pgp_request.h"
#include "adapter/rnp/modern_side.h"
#include "adapter/win32/engine_choice.h"
#include "adapter/win32/engine_process.h"

namespace {

int Run(const PgpRequest& request, AdapterSession&& session) {
    if (request.action == PgpAction::Invalid) {
        std::printf("\nInvalid arguments: %s.\n%s", request.error.c_str(), kUsageHint);
        return kExitBadArgument;
    }
    if (request.action == PgpAction::Help) {
        std::printf("\nThis PGP 2.6 command adapter carries out PGP's commands with GnuPG 1.4%s:\n"
                    "  -e[a][t][s] file userid...   encrypt (and sign)     -c[a][t][s] file   conventional\n"
                    "  -sta file                    clear-sign             -sb file           detached signature\n"
                    "  file [-o out]                decrypt or check       sigfile file       check a signature\n"
                    "  -ka file  -kxa userid file  -kv[c] userid  -kc userid  -kr -kd -ks -ke userid\n",
                    ModernEngineBuilt() ? " (PGP 2.6 keys) and RNP (today's OpenPGP keys)" : "");
        return kExitBadArgument;
    }
    session.LoadSetup();
    std::unique_ptr<MessageEngine> engine = ChooseEngine(std::move(session));
    return RunWithEngine(*engine, request.action);
}

}  // namespace

int RunWithEngine(MessageEngine& engine, PgpAction action) {
    switch (action) {
    case PgpAction::Encrypt:
    case PgpAction::Conventional: return engine.Encrypt();
    case PgpAction::ClearSign: return engine.ClearSign();
    case PgpAction::SignDetached: return engine.SignDetached();
    case PgpAction::SignAttached: return engine.SignAttached();
    case PgpAction::Decrypt:
    case PgpAction::CheckDetached: return engine.Decrypt();
    default: return engine.KeyCommand();
    }
}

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
        AdapterSession session(request);
        ZeroText(request.passPhrase);
        code = Run(request, std::move(session));
    }
    std::fflush(stdout);
    return code;
}
