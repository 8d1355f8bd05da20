// -kg: PGP 2.6's dialogue; every cryptographic step is the engine's, in a scratch home.
#pragma once

#include "adapter/win32/key_commands.h"

int GenerateKey(const KeyCommandContext& k);
