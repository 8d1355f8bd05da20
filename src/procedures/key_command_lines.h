// The PGP options of the key ring commands and how each one runs.
#pragma once

#include <string>

enum class KeyRunMode {
    Console,         // visible console, PGP asks its questions, the batch file pauses afterwards
    ConsoleNoPause,  // visible console without the pause
    Report,          // captured listing shown in a window, or a pausing console with ShowDosWindow
    Extract,         // hidden batch run writing m.asc
};

struct KeyCommandForm {
    int code;            // a ProcedureCode
    const char* option;  // "-kr", "-kd", ...
    bool publicRing;     // the ring a missing user ID is chosen from
    KeyRunMode mode;
};

// The entry of a key command that works on one user ID, or null for any other code.
const KeyCommandForm* FindKeyCommand(int code);

// option + " " + user ID pieces; signing adds " -u " + signer when one is given, extraction adds
// " m.asc". The pieces must already be fit for the batch line.
std::string KeyCommandLine(const KeyCommandForm& form, const std::string& userIds, const std::string& signer);

// A user ID text that names no key: blank, or nothing but empty quotes (an empty row's key ID).
// PGP would take an empty user ID as matching every key.
bool NamesNoKey(const std::string& userIds);

// PGP's captured key listing as shown: trimmed at both ends, every line but the last flush left.
std::string KeyReportText(const std::string& output);
