// A key ring file read whole, and a changed ring put in its place as PGP 2.6 does: the old file
// kept as "<name>.bak" beside it, the new one written under another name first.
#pragma once

#include <string>

#include "adapter/pgp_ring.h"

// A missing file is an empty ring. False: the file is damaged (error says how) or unreadable.
bool LoadRing(const std::string& path, KeyRing& ring, std::string& error);
bool SaveRing(const std::string& path, const KeyRing& ring);
// A changed public ring: its trust brought up to date as PGP does after every change, then saved.
bool SavePublicRing(const std::string& path, KeyRing& ring, const TrustCounts& counts);
