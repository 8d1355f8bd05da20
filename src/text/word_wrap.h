// Breaking long lines of clipboard text before it is encrypted or signed. Quoted lines stay
// quoted and no line may begin with "-" (PGP would take it for an armor line).
#pragma once

#include <cstddef>
#include <string>

// Above this many characters the caller asks kWrapConfirmQuestion first.
constexpr std::size_t kWrapConfirmSize = 51200;
extern const char kWrapConfirmQuestion[];

// Below this column a line cannot hold a quote mark or the blank before a "-" together with
// one character of text, and breaking would never end; such columns leave the text alone.
constexpr int kMinWrapColumn = 3;

// True when WrapText (text, column) would change anything at all: a usable column and a text
// longer than column minus 1 characters.
bool WrapApplies(const std::string& text, int column);

// True when the caller has to ask kWrapConfirmQuestion before wrapping.
bool WrapNeedsConfirmation(const std::string& text, int column);

// Wraps every CR LF line on its own so that no line holds more than column minus 1
// characters: cuts at the last fitting blank, or hard after column minus 1 characters when
// there is none. Lines starting with ">", ":" or "|" lose the one blank after that mark and
// continue with the mark; lines starting with "-" get a blank in front. The result always
// ends with CR LF. Asks nothing; the caller checks WrapNeedsConfirmation first.
void WrapText(std::string& text, int column);
