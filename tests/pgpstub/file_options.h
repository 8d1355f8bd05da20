// The stand-in's file options: the files PGP 2.6.3 for DOS writes next to the input for -e, -es,
// -c, -cs (with "a": ".asc", else ".pgp"), -sb (".sig") and decryption (the name without its
// extension, or with -p the name stored in the message).
#pragma once

#include <string>
#include <vector>

// Acts on the file option among the arguments; returns the exit code PGP would give.
int ActOnFileOption(const std::vector<std::string>& args);
