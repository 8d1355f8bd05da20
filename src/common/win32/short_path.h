// Short (8.3) lower-case form of an existing path, as PGP and the batch file want it.
#pragma once

#include <string>

// Replaces the path by its short form in lower case when the path is not empty and the system
// knows a short form (the file or folder exists); otherwise leaves it unchanged.
void ToShortPath(std::string& path);
