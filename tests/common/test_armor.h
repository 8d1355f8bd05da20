// Radix-64 armor as PGP 2.6.3 writes it ("-----BEGIN <type>-----", version line, body in lines
// of 64, CRC line, CR LF line ends). Shared by the PGP stand-in and the tests' own key files.
#pragma once

#include <string>

// Builds an armored block from raw bytes: TestArmor encodes them with TestBase64, cuts the result
// into CR LF lines of 64 characters and adds the checksum from TestCrc24, which is taken over the
// raw bytes, not the encoded text. Empty data gives no body line, only a CRC line holding the
// starting value.
inline std::string TestBase64(const std::string& data) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < data.size(); i += 3) {
        // A lone 'A' (0x41) gives v = 0x410000 and so "QQ==".
        unsigned v = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < data.size()) v |= static_cast<unsigned char>(data[i + 1]) << 8;
        if (i + 2 < data.size()) v |= static_cast<unsigned char>(data[i + 2]);
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < data.size() ? kDigits[(v >> 6) & 63] : '=';
        out += i + 2 < data.size() ? kDigits[v & 63] : '=';
    }
    return out;
}

inline unsigned TestCrc24(const std::string& data) {
    unsigned crc = 0xB704CE;
    for (char c : data) {
        crc ^= static_cast<unsigned>(static_cast<unsigned char>(c)) << 16;
        for (int i = 0; i < 8; ++i) {
            crc <<= 1;
            // The polynomial has bit 24 set too, so the XOR also clears the bit just shifted out.
            if (crc & 0x1000000) crc ^= 0x1864CFB;
        }
    }
    return crc & 0xFFFFFF;
}

inline std::string TestArmor(const std::string& data, const char* type) {
    std::string text = std::string("-----BEGIN ") + type + "-----\r\nVersion: 2.6.3i\r\n\r\n";
    std::string body = TestBase64(data);
    for (size_t i = 0; i < body.size(); i += 64) text += body.substr(i, 64) + "\r\n";
    unsigned crc = TestCrc24(data);
    std::string crcBytes = {static_cast<char>(crc >> 16), static_cast<char>(crc >> 8), static_cast<char>(crc)};
    text += "=" + TestBase64(crcBytes) + "\r\n-----END " + type + "-----\r\n";
    return text;
}
