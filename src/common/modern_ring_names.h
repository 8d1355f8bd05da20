// Today's (version 4) keys live in a ring pair of their own beside PGP 2.6's, because PGP 2.6
// cannot read a ring that holds one. One rule names that pair from PGP 2.6's ring, wherever the
// adapter or Corvane needs it: the ring's file name with its ending replaced by ".gpg"
// ("pubring.pgp" gives "pubring.gpg"); a name without an ending gets ".gpg" added, and a PGP 2.6
// ring that itself ends in ".gpg" gets "-v4.gpg" in place of its ending.
#pragma once

#include <string>

#include "common/ansi_case.h"

inline std::string ModernRingPath(const std::string& pgp26Ring) {
    std::string::size_type nameStart = pgp26Ring.find_last_of("\\/:");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    std::string::size_type dot = pgp26Ring.rfind('.');
    if (dot == std::string::npos || dot < nameStart || dot == nameStart) return pgp26Ring + ".gpg";
    std::string stem = pgp26Ring.substr(0, dot);
    if (FoldAnsiText(pgp26Ring.substr(dot)) == ".gpg") return stem + "-v4.gpg";
    return stem + ".gpg";
}
