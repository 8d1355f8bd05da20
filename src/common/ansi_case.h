// Letter case in Windows (ANSI) text, code page 1252: the one case-insensitive comparison that
// key lists and group names share, so that "Émile" and "émile" are the same name in both.
#pragma once

#include <string>

// The lower-case form of a capital: A..Z, À..Þ except ×, and Š Œ Ž Ÿ. Every other byte stays.
inline unsigned char FoldAnsiCase(unsigned char ch) {
    if (ch >= 'A' && ch <= 'Z') return static_cast<unsigned char>(ch + 32);
    if (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) return static_cast<unsigned char>(ch + 32);
    if (ch == 0x8A || ch == 0x8C || ch == 0x8E) return static_cast<unsigned char>(ch + 16);
    if (ch == 0x9F) return 0xFF;
    return ch;
}

// The whole text with FoldAnsiCase applied to each byte.
inline std::string FoldAnsiText(std::string text) {
    for (char& c : text) c = static_cast<char>(FoldAnsiCase(static_cast<unsigned char>(c)));
    return text;
}
