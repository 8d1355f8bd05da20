/*
 * Parses whole numbers typed by the user and supplies the messages for input that cannot be used.
 */
#include "common/number_text.h"

#include <climits>

const char kNotANumberMessage[] = "Please enter an integer.";

bool ParseWholeNumber(const std::string& text, long long& value) {
    size_t i = 0, n = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < n && blank(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    size_t digits = 0;
    unsigned long long magnitude = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        unsigned d = static_cast<unsigned>(text[i] - '0');
        // Tested before multiplying, so nothing overflows. After 922337203685477580 a 7 still
        // fits, but an 8 lowers the limit to 922337203685477579 and is refused.
        if (magnitude > (static_cast<unsigned long long>(LLONG_MAX) - d) / 10) return false;
        magnitude = magnitude * 10 + d;
    }
    while (i < n && blank(text[i])) ++i;
    if (digits == 0 || i != n) return false;
    // The magnitude is at most LLONG_MAX, so negating it cannot overflow; LLONG_MIN itself is
    // refused.
    value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

std::string NumberRangeMessage(long long low, long long high) {
    return "Please enter an integer between " + std::to_string(low) + " and " + std::to_string(high) + ".";
}
