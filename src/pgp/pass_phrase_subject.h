// Whose pass phrase a PGP run needs: a secret key of the user's (named by its user ID and key
// ID), a message encrypted with a pass phrase only, or none; and the words Corvane uses for it.
#pragma once

#include <string>
#include <vector>

#include "keys/key_ring_entry.h"
#include "pgp/message_keys.h"

struct PassPhraseSubject {
    enum Kind {
        Unknown,       // Corvane could not tell: PGP is handed what the user types, which is not held
        Key,           // the secret key keyId (userId)
        Conventional,  // PGP asks in its console; nothing is held or handed over
        NotNeeded,     // the message is not encrypted
        NoSecretKey,   // encrypted to keys of which the secret ring holds none (userId names them)
    };
    Kind kind = Unknown;
    std::string keyId;   // "0x" and eight hex digits (Key)
    std::string userId;  // the key's user ID (Key), the recipients' names (NoSecretKey)
};

// The subject for decrypting a message: the first of its keys that the secret ring holds; the
// public ring names the keys when none is held (their key IDs when it does not know them either).
PassPhraseSubject SubjectForMessage(const MessageKeys& message, const std::vector<KeyRingEntry>& secretKeys,
                                    const std::vector<KeyRingEntry>& publicKeys);
// The subject for signing as signer (the text after "-u": a quoted key ID or a piece of a user
// ID), matched as PGP matches it: "0x" and hex digits against the end of the key ID, anything
// else as a piece of a user ID in any case; the first match.
PassPhraseSubject SubjectForSigner(const std::string& signer, const std::vector<KeyRingEntry>& secretKeys);

// "Corvane Demo <demo@corvane.example>, key ID 0x40B7B329"; "" for a subject without a key.
std::string KeyDescription(const PassPhraseSubject& subject);
// The dialog's text: which key it asks for; after a refusal, that the last one was wrong.
std::string PassPhrasePrompt(const PassPhraseSubject& subject, bool refusedBefore);

// Why a run failed, in one sentence that leads its message, and the lines of PGP's that say
// otherwise (left out below it).
enum class RunCause { None, WrongPassPhrase, NoSecretKey, ConsoleClosed };
std::string CauseSentence(RunCause cause, const PassPhraseSubject& subject);
// The text without the lines that contradict the cause.
std::string WithoutContradictions(const std::string& text, RunCause cause);
