// What PGP said in a captured run, made fit to stand below one of Corvane's messages, and the
// verdicts read from it (a refused pass phrase, a good or a bad signature).
#pragma once

#include <string>

// PGP's lines without its usage hints, bells, control characters, empty lines and progress dots,
// trimmed, each cut to a readable length; only the last lines of a long output. Empty when PGP
// said nothing of use.
std::string PgpWords(const std::string& output);

// One of PGP's usage hints ("For a usage summary, type:  pgp -h" and the line after it).
bool IsUsageHint(const std::string& line);

// The detail of an error message with PGP's words below it (detail unchanged when words is empty).
std::string WithPgpWords(const std::string& detail, const std::string& words);

// Shown where PGP talked in its console, so nothing of what it said was kept.
extern const char kConsoleRunWords[];

// PGP refused the pass phrase it was given.
bool SaysBadPassPhrase(const std::string& output);

enum class SignatureVerdict { None, Good, Bad };
// A report of a signature check: Bad when any signature is bad (a tampered text), Good when PGP
// found a good one and no bad one, None otherwise (the key is missing, nothing was checked).
// good and bad: the fragments of PGP's "Good signature from user" and "Bad signature from user" in
// the user's language (the English ones are always looked for too).
SignatureVerdict SignatureVerdictOf(const std::string& output, const std::string& good = std::string(),
                                    const std::string& bad = std::string());
// The first line of the report window for that verdict.
std::string SignatureHeadline(SignatureVerdict verdict);
