// -ks by one's own key of today's kind: a version 4 certification of another key's user ID.
#pragma once

#include <string>

#include "adapter/pgp_request.h"
#include "adapter/rnp/win32/rnp_handles.h"

// PGP 2.6's questions and texts; the certification goes into today's public ring. pass: the pass
// phrase PGPPASS or -z gave, or null to ask for it (never in batch mode). Returns the exit code.
int CertifyUserId(const PgpRequest& request, ModernRings& rings, const ModernKeys& keys, const std::string* pass);
