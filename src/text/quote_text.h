// Quoting a decrypted text for a reply.
#pragma once

#include <string>

// Puts the quote mark (no blank after it) in front of every CR LF line and in front of what
// follows the last CR LF, even when that is nothing: a text ending with CR LF therefore ends
// with a line holding only the mark, without a line break.
void QuoteText(std::string& text, const std::string& quoteMark);
