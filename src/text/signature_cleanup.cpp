#include "text/signature_cleanup.h"

void CleanSignatureHeaders(std::string& text, bool keepComment)
{
    const std::size_t marker = text.rfind("-----BEGIN PGP SIGNATURE");
    if (marker == std::string::npos)
        return;
    std::size_t lineEnd = text.find("\r\n", marker);
    if (lineEnd == std::string::npos)
        return;

    // Decide on the whole header first: without the empty line PGP always writes, this is
    // not a header we know, and nothing of it may be lost.
    std::string kept(text, marker, lineEnd + 2 - marker);
    std::size_t pos = lineEnd + 2;
    for (;;) {
        lineEnd = text.find("\r\n", pos);
        if (lineEnd == std::string::npos)
            return;
        if (lineEnd == pos)
            break;
        const std::string line(text, pos, lineEnd - pos);
        if (line.find("Version:") != std::string::npos ||
            (keepComment && line.find("Comment:") != std::string::npos)) {
            kept += line;
            kept += "\r\n";
        }
        pos = lineEnd + 2;
    }
    kept.append(text, pos, std::string::npos);
    text.replace(marker, std::string::npos, kept);
}
