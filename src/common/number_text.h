// Whole numbers typed into dialog fields.
#pragma once

#include <string>

// A whole decimal number with an optional sign, blanks allowed around it. False for anything
// else, including numbers beyond the range of long long.
bool ParseWholeNumber(const std::string& text, long long& value);

// The message for a number outside its range.
std::string NumberRangeMessage(long long low, long long high);
extern const char kNotANumberMessage[];
