// The engine seam: the operations a command asks of an engine. One side serves PGP 2.6 keys and
// messages (GnuPG 1.4, run as a process of its own, on pubring.pgp and secring.pgp), the other
// today's OpenPGP keys (RNP, in this process, on the ring pair ModernRingPath names). One side is
// chosen per command, from the keys and the data involved; the commands never ask which.
#pragma once

#include <memory>

#include "adapter/win32/adapter_session.h"

class MessageEngine {
public:
    virtual ~MessageEngine() = default;
    virtual int Encrypt() = 0;        // -e, -es, -c, -cs
    virtual int ClearSign() = 0;      // -st with clear signatures on
    virtual int SignDetached() = 0;   // -sb
    virtual int SignAttached() = 0;   // -s
    virtual int Decrypt() = 0;        // a message or signature given alone, or a signature and its file
    virtual int KeyCommand() = 0;     // -ka, -kx, -kv, -kvc, -kc, -kr, -kd, -ks, -ke, -kg
};

// The side for PGP 2.6 keys.
std::unique_ptr<MessageEngine> MakeGnupgSide(AdapterSession&& session);

// Carries out the session's command with the side chosen for it.
int RunWithEngine(MessageEngine& engine, PgpAction action);
