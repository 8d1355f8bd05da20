/*
 * Reads a packet's first bytes into its tag, body length and header size, giving false when they
 * end too soon. A new-format header passes everything after its tag byte to the length parser,
 * which also works alone on the lengths between a partial body's pieces.
 */
#include "common/packet_header.h"

bool ParseNewFormatLength(const unsigned char* data, size_t size, uint64_t& length, size_t& used, bool& partial) {
    if (size < 1) return false;
    unsigned first = data[0];
    partial = false;
    if (first < 192) {
        length = first;
        used = 1;
    } else if (first < 224) {
        if (size < 2) return false;
        // Two bytes carry 192 to 8383: 0xC5 0xFB gives (5 << 8) + 251 + 192 = 1723.
        length = ((uint64_t(first) - 192) << 8) + data[1] + 192;
        used = 2;
    } else if (first == 255) {
        if (size < 5) return false;
        length = uint64_t(data[1]) << 24 | uint64_t(data[2]) << 16 | uint64_t(data[3]) << 8 | data[4];
        used = 5;
    } else {
        // First bytes 224 to 254 hold a power of two in their low five bits: 0xE9 means a piece of
        // 512 bytes.
        length = uint64_t(1) << (first & 0x1F);
        used = 1;
        partial = true;
    }
    return true;
}

bool ParsePacketHeader(const unsigned char* data, size_t size, PacketHeader& header) {
    header = PacketHeader();
    if (size < 1 || !(data[0] & 0x80)) return false;
    unsigned char tag = data[0];
    if (tag & 0x40) {
        header.newFormat = true;
        header.tag = tag & 0x3F;
        size_t used = 0;
        if (!ParseNewFormatLength(data + 1, size - 1, header.length, used, header.partial)) return false;
        header.headerLength = 1 + used;
        return true;
    }
    header.tag = (tag >> 2) & 0x0F;
    static const size_t kWidths[4] = {1, 2, 4, 0};
    size_t width = kWidths[tag & 3];
    if (width == 0) {
        header.indeterminate = true;
        header.headerLength = 1;
        return true;
    }
    if (size < 1 + width) return false;
    for (size_t i = 0; i < width; ++i) header.length = (header.length << 8) | data[1 + i];
    header.headerLength = 1 + width;
    return true;
}
