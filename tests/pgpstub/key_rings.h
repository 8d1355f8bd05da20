// The stand-in's key options: what PGP 2.6.3 does to the rings in PGPPATH for -ka, -kr, -kd and
// -kxa, with its questions answered by one key press in a console run.
#pragma once

#include <string>
#include <vector>

// Acts on the key option among the arguments (none: does nothing). Returns the exit code PGP
// would give.
int ActOnKeyOption(const std::vector<std::string>& args);

// Writes the file to stdout with CRLF line ends, as PGP's console output (a fixture listing).
void PrintFile(const std::string& path);
