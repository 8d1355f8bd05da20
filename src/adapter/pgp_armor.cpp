/*
 * Classifies input as binary packets, armor, a clear-signed text or no PGP data, and decodes armor
 * into packets. ReadPgpInput splits the content into lines, finds the first BEGIN line and hands
 * the section after it to ReadSection; for a multi-part message it fetches the other parts through
 * the caller's readPart. Warnings and errors gather in the result's text, and decoded data is
 * dropped when any part fails.
 */
#include "adapter/pgp_armor.h"

#include <cstdio>
#include <vector>

#include "adapter/output_names.h"
#include "adapter/pgp_packets.h"
#include "adapter/pgp_report.h"
#include "text/radix64.h"

namespace {

// Trailing blanks and CRs are stripped, so later code can compare whole lines and recognise a
// blank line by empty(). A final line end does not add an empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return lines;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0; }

std::string Failed(const std::string& fileName) {
    return "\n\aError: Transport armor stripping failed for file " + fileName + "\n" + kUsageHint;
}

// One armored section from the line after its BEGIN line: headers, base64, checksum, up to its
// END line. False with PGP's message in error.
bool ReadSection(const std::vector<std::string>& lines, size_t& i, int section, std::string& data,
                 std::string& notes, std::string& error, bool& badHeader) {
    badHeader = false;
    for (; i < lines.size() && !lines[i].empty(); ++i) {
        const std::string& h = lines[i];
        size_t colon = h.find(": ");
        // Since Lines strips trailing blanks, a header with no value, such as "Comment: ", arrives
        // as "Comment:" and fails here. A space before the colon makes the label invalid too.
        if (colon == std::string::npos || colon == 0 || h.find(' ') < colon) {
            error = "Invalid ASCII armor header line: \"" + h.substr(0, 40) + "\"\nASCII armor corrupted.\n";
            badHeader = true;
            return false;
        }
        const std::string label = h.substr(0, colon);
        if (label != "Version" && label != "Comment" && label != "Charset")
            notes += "Warning: Unrecognized ASCII armor header label \"" + label + ":\" ignored.\n";
    }
    // Running out of lines means no blank line ended the headers.
    if (i >= lines.size()) {
        error = section ? "ERROR: Hit EOF in header of section " + std::to_string(section) + ".\n"
                        : std::string("ERROR: Hit EOF in header.\n");
        return false;
    }
    ++i;
    std::string body, checksum;
    bool haveChecksum = false;
    for (; i < lines.size() && !StartsWith(lines[i], "-----END PGP"); ++i) {
        // A line starting with '=' is the checksum; whatever follows it up to the END line is
        // ignored.
        if (!lines[i].empty() && lines[i][0] == '=') {
            checksum = lines[i].substr(1);
            haveChecksum = true;
        } else if (!haveChecksum) {
            body += lines[i];
        }
    }
    const std::string in = section ? " in section " + std::to_string(section) : std::string();
    if (i >= lines.size()) {
        error = "ERROR: ASCII armor decode input ended unexpectedly!\n";
        return false;
    }
    // Leaves i just past the END line; ReadPgpInput looks back at lines[i - 1] to see which kind
    // of END line it was.
    ++i;
    std::string decoded, crc;
    if (!DecodeBase64(body, decoded)) {
        error = "ERROR: Bad ASCII armor character" + in + ".\n";
        return false;
    }
    if (!haveChecksum) {
        notes += "Warning: Transport armor lacks a checksum.\n";
    } else {
        // The CRC covers the decoded bytes, not the base64 text, so decoding has to come first.
        // The three checksum bytes are joined with the highest first.
        const uint32_t want = radix64::Crc24(decoded);
        if (!DecodeBase64(checksum, crc) || crc.size() != 3 ||
            ((static_cast<uint32_t>(static_cast<unsigned char>(crc[0])) << 16) |
             (static_cast<uint32_t>(static_cast<unsigned char>(crc[1])) << 8) |
             static_cast<unsigned char>(crc[2])) != want) {
            error = "ERROR: Bad ASCII armor checksum" + in + "\n";
            return false;
        }
    }
    // Appended only once the section has passed its checks, so parts join up in the order they are
    // read.
    data += decoded;
    return true;
}

// A decimal number of at most 9 digits (any part count the writer makes fits) at p; false when
// there is none.
bool Number(const char*& p, int& value) {
    const char* start = p;
    value = 0;
    for (; *p >= '0' && *p <= '9' && p - start < 9; ++p) value = value * 10 + (*p - '0');
    // A tenth digit stops the loop with a digit still at p, which is refused here; the largest
    // accepted value, 999999999, fits an int.
    return p > start && !(*p >= '0' && *p <= '9');
}

enum class Delimiter { None, Part, Damaged };

// "-----BEGIN PGP MESSAGE, PART 01/04-----": the part and the count. A line that begins as one
// but does not read as one is Damaged, never taken for a message of its own.
Delimiter PartLine(const std::string& line, int& part, int& count) {
    if (!StartsWith(line, "-----BEGIN PGP MESSAGE") || line == "-----BEGIN PGP MESSAGE-----") return Delimiter::None;
    const char prefix[] = "-----BEGIN PGP MESSAGE, PART ";
    if (!StartsWith(line, prefix)) return Delimiter::Damaged;
    const char* p = line.c_str() + sizeof prefix - 1;
    if (!Number(p, part) || *p++ != '/' || !Number(p, count)) return Delimiter::Damaged;
    // For "PART 01/04-----" the numbers read are 1 and 4 and the rest must be exactly five dashes.
    // "PART 05/04-----" is Damaged, because the part exceeds the count.
    return std::string(p) == "-----" && part >= 1 && count >= part ? Delimiter::Part : Delimiter::Damaged;
}

std::string BadDelimiter(int part) { return "Badly formed section delimiter, part " + std::to_string(part) + ".\n"; }

bool LooksLikePackets(const std::string& content) {
    if (content.empty()) return false;
    const unsigned char ctb = static_cast<unsigned char>(content[0]);
    // Bit 7 is set in every packet's first byte. Bit 6 selects the new format with a 6-bit tag;
    // otherwise the tag is in bits 2 to 5, so 0x85 gives (0x85 >> 2) & 15 = 1. Tag 0 is reserved
    // and does not count as a packet.
    if (!(ctb & 0x80)) return false;
    const int tag = ctb & 0x40 ? ctb & 0x3F : (ctb >> 2) & 15;
    return tag != 0;
}

}  // namespace

std::string MultiPartFileName(const std::string& firstPart, int n, int count) {
    char ext[16];
    // The total count, not n, picks the style: part 2 of 4 is ".as2", part 2 of 12 is ".a02".
    std::snprintf(ext, sizeof ext, count < 10 ? ".as%d" : ".a%02d", n);
    return NameStem(firstPart) + ext;
}

PgpInput ReadPgpInput(const std::string& content, const std::string& fileName,
                      const std::function<bool(const std::string&, std::string&)>& readPart) {
    PgpInput in;
    const std::vector<std::string> lines = Lines(content);
    size_t begin = 0;
    while (begin < lines.size() && !StartsWith(lines[begin], "-----BEGIN PGP ")) ++begin;
    if (begin == lines.size()) {
        in.kind = LooksLikePackets(content) ? PgpInput::Binary : PgpInput::NotPgp;
        if (in.kind == PgpInput::NotPgp) in.text = NotPgpFileText(fileName);
        return in;
    }
    // Clear-signed text is only recognised here; data stays empty and the caller still has the
    // content.
    if (lines[begin] == "-----BEGIN PGP SIGNED MESSAGE-----") {
        in.kind = PgpInput::ClearSigned;
        return in;
    }
    int part = 0, count = 0;
    const Delimiter first = PartLine(lines[begin], part, count);
    size_t i = begin + 1;
    std::string error;
    bool badHeader = false;
    if (first == Delimiter::None) {
        // A part whose BEGIN line lost its part number still ends as a part.
        if (ReadSection(lines, i, 0, in.data, in.text, error, badHeader)) {
            // The trailing comma tells a part's END line from that of a whole message.
            if (!StartsWith(lines[i - 1], "-----END PGP MESSAGE,")) {
                in.kind = PgpInput::Armored;
                return in;
            }
            error = BadDelimiter(1);
        }
    } else if (first == Delimiter::Damaged) {
        error = BadDelimiter(1);
    } else if (part != 1) {
        error = "Can't find section 1.\n";
    } else if (ReadSection(lines, i, 1, in.data, in.text, error, badHeader)) {
        // A failed part sets error, which ends the loop. With a count of 1 the loop does not run
        // and the result is still MultiPart.
        for (int n = 2; n <= count && error.empty(); ++n) {
            const std::string name = MultiPartFileName(fileName, n, count);
            std::string next;
            if (!readPart(name, next)) {
                error = "ERROR: Can't find file " + name + "\n";
                break;
            }
            const std::vector<std::string> more = Lines(next);
            size_t j = 0;
            int p = 0, c = 0;
            Delimiter d = Delimiter::None;
            for (; j < more.size(); ++j) {
                d = PartLine(more[j], p, c);
                // Sections with another number or count are passed over, so a file may hold
                // several; a damaged delimiter stops the search at once.
                if (d == Delimiter::Damaged || (d == Delimiter::Part && p == n && c == count)) break;
            }
            if (d == Delimiter::Damaged) {
                error = BadDelimiter(n);
                break;
            }
            if (j == more.size()) {
                error = "Can't find section " + std::to_string(n) + ".\n";
                break;
            }
            ++j;
            // The return value can be ignored because ReadSection fills error whenever it returns
            // false, and the loop condition tests that.
            ReadSection(more, j, n, in.data, in.text, error, badHeader);
        }
        if (error.empty()) {
            in.kind = PgpInput::MultiPart;
            in.parts = count;
            return in;
        }
    }
    // Packets from parts already decoded must not reach the caller with an error result. Warnings
    // collected so far stay in front of the error.
    in.data.clear();
    in.text += error;
    if (badHeader) {
        in.kind = PgpInput::NotPgp;
        in.text += NotPgpFileText(fileName);
    } else {
        in.kind = PgpInput::BadArmor;
        in.text += Failed(fileName);
    }
    return in;
}

std::string ClearSignedTextAsPgp(const std::string& engineText) {
    std::string text = engineText;
    // Exactly one line end is removed, LF first and then a CR before it, so blank lines that
    // belong to the text survive: "a\n\n" becomes "a\r\n".
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return CanonicalText(text);
}
