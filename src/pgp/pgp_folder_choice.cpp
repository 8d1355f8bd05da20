#include "pgp/pgp_folder_choice.h"

#include "pgp/batch_file.h"

std::string PgpFolderChoiceProblem(const std::string& folder, bool holdsPgp) {
    const char kAsk[] = "\n\nPlease choose the folder that holds pgp.exe";
    // PGP is run by its full path only; a relative folder would mean another one in each folder.
    if (!IsFullFolderPath(folder)) return "Corvane runs PGP only by a full path, and this is none:\n" + folder + kAsk;
    if (!holdsPgp) return "There is no pgp.exe in\n" + folder + kAsk;
    return std::string();
}
