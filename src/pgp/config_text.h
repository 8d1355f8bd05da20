// Keys of PGP's configuration file ("key = value" lines), worked on the file's text.
// A key's line is the line that sets it: optional blanks, at most one "#" (commented out) and
// blanks, the key (any case), optional blanks, then "=". A line that mentions the key anywhere
// else (inside a comment, inside another key's value) is never taken for it. PGP lets the last
// active setting win, so that is the key's line; a commented-out one (the first) counts only
// when the key is set nowhere. Lines end with CR LF, LF or a lone CR; a Ctrl-Z (0x1A) ends the
// text PGP reads, so nothing after it is taken for a key's line and new lines go before it.
#pragma once

#include <string>

// Splits the content around the key's line. line is trimmed; before ends with the line feed of
// the previous line; after is empty when the line has no line end, else CR LF and the rest.
// False (outputs emptied) when no line sets the key.
bool FindConfigLine(const std::string& content, std::string& before, std::string& after, std::string& line,
                    const std::string& key);

// The key's value: after the first "=", trimmed, one pair of double quotes removed. False when
// the key has no line, is commented out, or has an empty value.
bool GetConfigValue(const std::string& content, const std::string& key, std::string& value);

// The content with the key set to the value in double quotes: its line rewritten (a commented
// one made active) or, when there is none, appended after the trimmed end of the text.
// The value must not be empty and the key neither (false, content unchanged).
bool SetConfigValue(std::string& content, const std::string& key, const std::string& value);

// The content without the key's line (its line end stays as an empty line). False when none.
bool RemoveConfigLine(std::string& content, const std::string& key);

// Text helpers shared by the PGP file readers.
bool IsConfigBlank(char c);                      // space, tab, CR, LF
std::string TrimConfigText(const std::string& text);
std::string StripOneQuotePair(const std::string& text);   // one leading and one trailing '"'
