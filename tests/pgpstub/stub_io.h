// File and console helpers of the stand-in.
#pragma once

#include <string>

bool StubReadFile(const std::string& path, std::string& out);
bool StubWriteFile(const std::string& path, const std::string& data);
// Waits for a key press in the console (or one byte of a redirected input).
void StubWaitForKey();
