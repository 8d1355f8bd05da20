// PGP's message catalogue (language.txt): an English message in double quotes, followed by
// lines "<code>: <translation>". Worked on the file's text.
#pragma once

#include <string>

// The translation of the message (its first occurrence, compared exactly) into the language:
// the first line of the message's entry that starts with "<language>:", without the marker,
// trimmed and without one pair of double quotes. The entry ends where the next English message
// (a line starting with '"') begins, so a missing translation is never taken from a later entry.
bool LookupTranslation(const std::string& content, std::string& out, const std::string& language,
                       const std::string& message);

// The longest piece of an English message without its first "%x" placeholder (the part after
// on a tie).
std::string EnglishFragment(const std::string& message);

// The longest piece of a translation without backslash escapes, then without its first "%x"
// placeholder: a text that a plain substring search can find in PGP's translated output.
std::string TranslatedFragment(const std::string& translation);
