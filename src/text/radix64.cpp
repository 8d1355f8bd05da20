/*
 * Converts between bytes and base 64 by way of a 24-bit group in a uint32_t, three bytes to four
 * digits, and computes a CRC-24 with a byte-indexed table. DigitValue is the inverse of the
 * alphabet that Encode indexes, so the two must change together. ChecksumLine joins both halves:
 * the three CRC bytes, high byte first, form one full group and so encode without padding.
 */
#include "text/radix64.h"

namespace radix64 {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

int DigitValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::string Encode(const std::string& data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        // The uint8_t casts keep bytes from 0x80 up from being sign-extended over the rest of the
        // group. "Man" gives 0x4D616E, which splits into 19, 22, 5, 46 and comes out as "TWFu".
        uint32_t v = uint32_t(uint8_t(data[i])) << 16 | uint32_t(uint8_t(data[i + 1])) << 8 | uint8_t(data[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    if (i < data.size()) {
        uint32_t v = uint32_t(uint8_t(data[i])) << 16;
        if (i + 1 < data.size()) v |= uint32_t(uint8_t(data[i + 1])) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < data.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool Decode(const std::string& text, std::string& data) {
    data.clear();
    uint32_t acc = 0;
    int count = 0, padding = 0;
    for (char c : text) {
        if (IsSpace(c)) continue;
        if (c == '=') {
            ++padding;
            ++count;
            continue;
        }
        int v = DigitValue(c);
        if (v < 0 || padding) return false;
        acc = acc << 6 | uint32_t(v);
        ++count;
        if (count % 4 == 0) {
            for (int s = 16; s >= 0; s -= 8) data += static_cast<char>((acc >> s) & 0xFF);
            acc = 0;
        }
    }
    if (count % 4 != 0 || padding > 2) return false;
    if (padding) {
        // The missing digits are filled with zero bits so that the bytes sit where a full group
        // has them: "TWE=" leaves 18 bits, the shift makes them 0x4D6100, and the upper two bytes
        // are written.
        acc <<= 6 * padding;
        for (int s = 16, n = 3 - padding; n > 0; s -= 8, --n) data += static_cast<char>((acc >> s) & 0xFF);
    }
    return true;
}

uint32_t Crc24(const std::string& data) {
    static const struct Table {
        uint32_t v[256];
        Table() {
            for (uint32_t i = 0; i < 256; ++i) {
                uint32_t crc = i << 16;
                // The generator has bit 24 set, so the XOR also clears the bit just shifted out.
                for (int b = 0; b < 8; ++b) crc = crc & 0x800000 ? (crc << 1) ^ 0x1864CFB : crc << 1;
                v[i] = crc & 0xFFFFFF;
            }
        }
    } table;
    uint32_t crc = 0xB704CE;
    for (unsigned char c : data) crc = ((crc << 8) ^ table.v[((crc >> 16) ^ c) & 0xFF]) & 0xFFFFFF;
    return crc;
}

std::string ChecksumLine(const std::string& data) {
    uint32_t crc = Crc24(data);
    std::string bytes;
    bytes += static_cast<char>(crc >> 16);
    bytes += static_cast<char>((crc >> 8) & 0xFF);
    bytes += static_cast<char>(crc & 0xFF);
    return "=" + Encode(bytes);
}

}  // namespace radix64
