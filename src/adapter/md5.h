// MD5, for PGP 2's key fingerprints (16 raw bytes).
#pragma once

#include <string>

std::string Md5(const std::string& data);
