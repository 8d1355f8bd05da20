// The system's zone information and the current time, for the TZ string PGP gets.
#pragma once

#include "pgp/pgp_environment.h"

ZoneData ReadZoneData();
