#include "text/key_block_form.h"

#include <cstdint>

#include "common/packet_header.h"
#include "text/radix64.h"

namespace {

constexpr int kTypeSignature = 2;
constexpr int kTypeSecretKey = 5;
constexpr int kTypePublicKey = 6;
constexpr int kTypeTrust = 12;
constexpr int kTypeUserId = 13;

const char kBegin[] = "-----BEGIN PGP PUBLIC KEY BLOCK-----";
const char kEnd[] = "-----END PGP PUBLIC KEY BLOCK-----";

// Length field width PGP 2.6 writes for the type; 0 keeps the header as it came.
size_t Pgp26Width(int type, uint32_t length) {
    // A length too big for the preferred field gets a wider one: a user ID of 300 bytes takes two
    // length bytes, not one.
    switch (type) {
    case kTypePublicKey:
    case kTypeSecretKey:
    case kTypeSignature:
        return length <= 0xFFFF ? 2 : 4;
    case kTypeUserId:
    case kTypeTrust:
        return length <= 0xFF ? 1 : length <= 0xFFFF ? 2 : 4;
    default:
        return 0;
    }
}

// The first byte holds 0x80, the type in bits 2 to 5 and the length form in bits 0 and 1; the
// length follows, high byte first. A public key of 141 bytes gives 0x80 | 0x18 | 1 = 0x99, then
// 0x00 0x8D.
void PutHeader(std::string& out, int type, size_t width, uint32_t length) {
    int form = width == 1 ? 0 : width == 2 ? 1 : 2;
    out += static_cast<char>(0x80 | (type << 2) | form);
    for (size_t i = width; i-- > 0;) out += static_cast<char>((length >> (8 * i)) & 0xFF);
}

// One line of the text: [pos, end) without its line break; next is the start of the next line.
struct Line {
    size_t pos, end, next;
};

// A last line without a break has next equal to end, both the size of the text. A carriage return
// before the line feed counts as part of the break.
Line LineAt(const std::string& text, size_t pos) {
    size_t nl = text.find('\n', pos);
    size_t next = nl == std::string::npos ? text.size() : nl + 1;
    size_t end = nl == std::string::npos ? text.size() : nl;
    if (end > pos && text[end - 1] == '\r') --end;
    return {pos, end, next};
}

bool IsBlank(const std::string& text, const Line& line) {
    for (size_t i = line.pos; i < line.end; ++i)
        if (text[i] != ' ' && text[i] != '\t') return false;
    return true;
}

}  // namespace

bool PacketsInPgp26Form(const std::string& packets, std::string& out) {
    std::string result;
    result.reserve(packets.size() + 16);
    size_t pos = 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(packets.data());
    while (pos < packets.size()) {
        PacketHeader h;
        if (!ParsePacketHeader(bytes + pos, packets.size() - pos, h)) return false;
        // A new-format packet is no PGP 2.6 one; without a length its end cannot be found.
        if (h.newFormat || h.indeterminate) return false;
        const int type = h.tag;
        const uint32_t length = static_cast<uint32_t>(h.length);
        const size_t width = h.headerLength - 1;
        size_t body = pos + h.headerLength;
        if (packets.size() - body < length) return false;
        bool key = type == kTypePublicKey || type == kTypeSecretKey;
        if (key && (length == 0 || static_cast<unsigned char>(packets[body]) >= 4)) return false;
        size_t target = Pgp26Width(type, length);
        if (target == 0) result.append(packets, pos, 1 + width);
        else PutHeader(result, type, target, length);
        result.append(packets, body, length);
        pos = body + length;
    }
    out.swap(result);
    return true;
}

std::string KeyBlockInPgp26Form(const std::string& text) {
    size_t begin = text.find(kBegin);
    if (begin == std::string::npos) return text;
    Line first = LineAt(text, begin);
    // The break after the BEGIN line, "\n" or "\r\n", is reused for the rewritten lines. Without
    // one, nothing follows the marker.
    std::string eol = text.substr(first.end, first.next - first.end);
    if (eol.empty()) return text;

    // Header lines up to the blank line, then the radix-64 lines up to the checksum or the end.
    size_t pos = first.next;
    for (;;) {
        if (pos >= text.size()) return text;
        Line line = LineAt(text, pos);
        pos = line.next;
        if (IsBlank(text, line)) break;
    }
    size_t bodyStart = pos;
    std::string encoded, checksum;
    size_t endLine = std::string::npos;
    while (pos < text.size()) {
        Line line = LineAt(text, pos);
        std::string content = text.substr(line.pos, line.end - line.pos);
        // Only the start of the line is compared, so trailing blanks after the marker do no harm.
        if (content.compare(0, sizeof kEnd - 1, kEnd) == 0) {
            endLine = line.pos;
            break;
        }
        // A leading "=" marks the checksum line; padding at the end of a data line stays with the
        // data.
        if (!content.empty() && content[0] == '=') checksum = content.substr(1);
        else if (checksum.empty()) encoded += content;
        else return text;  // data after the checksum
        pos = line.next;
    }
    if (endLine == std::string::npos) return text;

    std::string packets, crc;
    if (!radix64::Decode(encoded, packets) || packets.empty()) return text;
    if (!checksum.empty()) {
        // The checksum is 24 bits, so it must decode to exactly three bytes, put together high
        // byte first.
        if (!radix64::Decode(checksum, crc) || crc.size() != 3) return text;
        uint32_t stated = uint32_t(uint8_t(crc[0])) << 16 | uint32_t(uint8_t(crc[1])) << 8 | uint8_t(crc[2]);
        if (stated != radix64::Crc24(packets)) return text;
    }
    std::string rewritten;
    // Unchanged packets return the original text, so a block already in the right form keeps its
    // own line lengths.
    if (!PacketsInPgp26Form(packets, rewritten) || rewritten == packets) return text;

    std::string out = text.substr(0, bodyStart);
    std::string lines = radix64::Encode(rewritten);
    // Lines of 64 characters: 150 characters become 64, 64 and 22.
    for (size_t i = 0; i < lines.size(); i += 64) out += lines.substr(i, 64) + eol;
    out += radix64::ChecksumLine(rewritten) + eol;
    out += text.substr(endLine);
    return out;
}
