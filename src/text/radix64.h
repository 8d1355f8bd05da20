// The radix-64 encoding and the CRC-24 of PGP's armor.
#pragma once

#include <cstdint>
#include <string>

namespace radix64 {

// The value of a digit of the alphabet, -1 for any other character.
int DigitValue(char c);
// Base 64 with "=" padding, in one piece (no line breaks).
std::string Encode(const std::string& data);
// Decodes base 64, passing over white space. False on any other character outside the alphabet,
// on padding that is not at the end, or on a length that is no whole number of groups.
bool Decode(const std::string& text, std::string& data);
// The armor checksum: CRC-24 with the initial value 0xB704CE and the generator 0x1864CFB.
uint32_t Crc24(const std::string& data);
// "=" followed by the encoded three bytes of the checksum.
std::string ChecksumLine(const std::string& data);

}  // namespace radix64
