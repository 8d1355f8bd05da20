// Whether a folder chosen as PGP's can be used, the same for every place that lets a user choose it.
#pragma once

#include <string>

// "" when the folder can be used; else what to tell the user, up to the last sentence, which the
// caller ends with what Cancel does there. holdsPgp: pgp.exe is in the folder.
std::string PgpFolderChoiceProblem(const std::string& folder, bool holdsPgp);
