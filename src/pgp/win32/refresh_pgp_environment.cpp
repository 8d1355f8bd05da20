// PGP's environment: the PGP folder, its configuration file naming Corvane's key rings, and the
// SET lines every batch file starts with.
#include <windows.h>

#include <new>

#include "app/win32/main_dialog.h"
#include "common/path_text.h"
#include "common/win32/file_exists.h"
#include "common/win32/short_path.h"
#include "pgp/error_codes.h"
#include "pgp/pgp_environment.h"
#include "pgp/win32/batch_refusal.h"
#include "pgp/win32/pgp_config_file.h"
#include "pgp/win32/zone_data.h"

namespace {

std::string EnvironmentVariable(const char* name) {
    DWORD n = ::GetEnvironmentVariableA(name, nullptr, 0);
    if (n == 0) return std::string();
    std::string value(n, '\0');
    n = ::GetEnvironmentVariableA(name, &value[0], n);
    value.resize(n < value.size() ? n : 0);
    return value;
}

}  // namespace

void CMainDialog::RefreshPgpEnvironment() {
    try {
        if (PGPPath.empty()) PGPPath = EnvironmentVariable("PGPPATH");

        if (PGPPath.empty()) {
            ConfigFilePath.clear();
        } else {
            PGPPath = WithTrailingBackslash(PGPPath);
            ConfigFilePath = FileExists(PGPPath + "config.txt") ? PGPPath + "config.txt" : PGPPath + "pgp.ini";
            if (Pubring.empty()) Pubring = PGPPath + "pubring.pgp";
            if (Secring.empty()) Secring = PGPPath + "secring.pgp";
            ToShortPath(Pubring);
            ToShortPath(Secring);
            ToShortPath(PGPPath);
            PGPPath = WithTrailingBackslash(PGPPath);   // the folder's short form must still end with one
            // Otherwise every run would wait in PGP until its time-out.
            if (PGPPath.size() > kPgpPathMax) ShowStopMessage(nullptr, PgpPathTooLongMessage(PGPPath));

            CPgpConfigFile config(ConfigFilePath);
            if (!config.Set("PubRing", Pubring) || !config.Set("SecRing", Secring))
                ReportError(ERR_PGP_CONFIG, "E1");
        }

        EnvironmentBlock = BuildEnvironmentBlock(PGPPath, TimeZoneString(ReadZoneData()));
    } catch (const std::bad_alloc&) {
        ReportError(ERR_MEMORY);
    }
}
