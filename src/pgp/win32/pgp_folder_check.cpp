/*
 * Accepts a chosen folder silently, or shows a warning with the reason and returns false.
 */
#include "pgp/win32/pgp_folder_check.h"

#include "common/path_text.h"
#include "common/win32/file_exists.h"
#include "pgp/pgp_folder_choice.h"

bool CheckChosenPgpFolder(HWND owner, const std::string& folder, const char* cancelMeans) {
    // The backslash is added first, so C:\PGP is probed as C:\PGP\pgp.exe.
    std::string problem = PgpFolderChoiceProblem(folder, FileExists(WithTrailingBackslash(folder) + "pgp.exe"));
    if (problem.empty()) return true;
    problem += cancelMeans;
    ::MessageBoxA(owner, problem.c_str(), "Corvane", MB_OK | MB_ICONWARNING | (owner ? 0 : MB_SETFOREGROUND));
    return false;
}
