// Built without the engine for today's keys: PGP 2.6 messages are read by the engine for them.
#include "adapter/rnp/pgp26_reader.h"

std::unique_ptr<MessageEngine> MakePgp26Reader(AdapterSession&& session) { return MakeGnupgSide(std::move(session)); }
