// Removing the extra armor header lines PGP writes into a clear signature.
#pragma once

#include <string>

// In the last "-----BEGIN PGP SIGNATURE" block, keeps the marker line, the "Version:" line and,
// with keepComment, the "Comment:" line; drops the other header lines up to the empty line
// that ends the headers. Everything before the block and from that empty line on is unchanged.
// A block whose headers are not ended by an empty CR LF line is left as it is.
void CleanSignatureHeaders(std::string& text, bool keepComment);
