// The rules of the options sheet that need no window: hot key modifier forms, the comment
// text, the time zone offset, and which typed texts a setting can take.
#pragma once

#include <cstdint>
#include <string>

// Modifier flags of the system's hot key registration (Alt 1, Control 2, Shift 4) to those of
// the hot key control (Shift 1, Control 2, Alt 4), and back. Other bits are dropped.
uint32_t HotKeyControlModifiers(uint32_t systemModifiers);
uint32_t SystemHotKeyModifiers(uint32_t controlModifiers);

constexpr size_t kMaxCommentLength = 100;

// The comment as it is stored: double quotes and control characters removed, cut to 100
// characters; an empty result becomes the fallback (the program's name and version).
std::string CleanComment(const std::string& typed, const std::string& fallback);

// A calendar date and hour of a clock reading.
struct ClockHour {
    int year;
    int month;
    int day;
    int hour;
};

// Local hour minus UTC hour, with 24 added when the local date is the later one and taken
// away when it is the earlier one. Minutes are ignored.
int UtcOffsetHours(const ClockHour& local, const ClockHour& utc);
// "GMT+3", "GMT0", "GMT-5".
std::string GmtOffsetText(int hours);

// One leading and one trailing double quote removed where present.
std::string WithoutOuterQuotes(const std::string& text);
// A double quote added at the start and at the end where missing; nothing inside the quotes
// gives an empty text.
std::string WithOuterQuotes(const std::string& text);

// File and folder settings end up in PGP's configuration file and in batch lines: no double
// quote and no control character.
bool FitsPathSetting(const std::string& path);
// The PGP folder also stands unquoted in the batch file's SET lines, so none of the characters
// the command interpreter acts on there.
bool FitsPgpFolder(const std::string& path);
extern const char kPgpFolderCharacters[];   // the characters refused, for the message

// A key server host: letters, digits, dots and hyphens (also a dotted address).
bool IsKeyServerHost(const std::string& host);
// What is wrong with a typed key server field (a host, or hkp:// or hkps:// with host and port),
// or an empty text when the field can be taken.
std::string KeyServerFieldProblem(const std::string& field);
// A key server command path or form field name: printable, no blank, no double quote, and a
// "%" only as the one "%s" that stands for the search text where searchAllowed is set.
bool FitsKeyServerCommand(const std::string& text, bool searchAllowed);
