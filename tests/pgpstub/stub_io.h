// File and console helpers of the stand-in.
#pragma once

#include <string>

bool StubReadFile(const std::string& path, std::string& out);
bool StubWriteFile(const std::string& path, const std::string& data);
// Waits for a key press in the console (or one byte of a redirected input).
void StubWaitForKey();

// Radix-64 armor as PGP writes it ("-----BEGIN <type>-----", version line, body, CRC line).
std::string StubArmor(const std::string& data, const char* type);
// The bytes of the first armored block of the text; the text itself when it holds none.
std::string StubDearmor(const std::string& text);
