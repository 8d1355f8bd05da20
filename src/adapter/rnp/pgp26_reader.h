// Reading PGP 2.6 messages (decrypting, checking signatures) in the adapter's own process, with
// the engine linked in for today's keys, where that engine gives exactly PGP 2.6's result: it
// saves the run of the engine for PGP 2.6 keys. Every other message, and every message whose
// result would differ, goes to that engine as before, decided before anything is printed.
#pragma once

#include <memory>

#include "adapter/win32/message_engine.h"

// The side for reading a message that involves only PGP 2.6 keys (its other operations are the
// engine's for PGP 2.6 keys). CORVANE_READ_WITH_ENGINE set (to anything) turns the reading in
// process off, for comparing the two.
std::unique_ptr<MessageEngine> MakePgp26Reader(AdapterSession&& session);
