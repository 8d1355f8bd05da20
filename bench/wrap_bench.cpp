// WrapText on 1 MiB of prose at column 65 against GNU fold -s -w64 on the same text.
// Prints both times and their ratio; the aim is to stay within twice fold's time.
#include "text/word_wrap.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

const char* const kWords[] = {
    "the",     "of",     "and",       "to",      "a",        "in",     "that",  "is",
    "message", "key",    "signature", "clipboard", "window", "encrypted", "text", "user",
    "program", "PGP",    "ring",      "pass",    "phrase",   "public", "secret", "file",
    "with",    "for",    "it",        "was",     "on",       "as",     "be",    "by",
    "understanding", "correspondence", "nevertheless", "cryptography", "a", "I", "we",
};

// Paragraphs of 1 to 12 sentences on one line each, separated by empty lines, CR LF.
std::string MakeProse(std::size_t size)
{
    std::mt19937 rng(4711);
    std::uniform_int_distribution<std::size_t> word(0, sizeof kWords / sizeof kWords[0] - 1);
    std::uniform_int_distribution<int> sentenceWords(4, 18);
    std::uniform_int_distribution<int> paragraphSentences(1, 12);
    std::string text;
    text.reserve(size + 256);
    while (text.size() < size) {
        const int sentences = paragraphSentences(rng);
        for (int s = 0; s < sentences; ++s) {
            const int words = sentenceWords(rng);
            for (int w = 0; w < words; ++w) {
                text += kWords[word(rng)];
                text += (w + 1 < words) ? " " : ". ";
            }
        }
        text.back() = '\r';
        text += "\n\r\n";
    }
    text.resize(size);
    return text;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct Figures {
    double wrap = 1e9;
    double fold = 1e9;
    std::size_t lines = 0;
};

// Best of a few rounds each; fold reads the same text with LF line ends.
bool Measure(const std::string& prose, Figures& out)
{
    const int rounds = 5;
    std::string unixProse;
    unixProse.reserve(prose.size());
    for (char c : prose)
        if (c != '\r')
            unixProse += c;
    const char* path = "wrap_bench_input.txt";
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(unixProse.data(), 1, unixProse.size(), f) == unixProse.size();
    std::fclose(f);
    if (!written)
        return false;

    for (int r = 0; r < rounds; ++r) {
        std::string text = prose;
        const auto start = std::chrono::steady_clock::now();
        WrapText(text, 65);
        out.wrap = std::min(out.wrap, Seconds(std::chrono::steady_clock::now() - start));
        out.lines = 0;
        for (char c : text)
            out.lines += (c == '\n');
    }
    const std::string command = std::string("fold -s -w64 ") + path + " > /dev/null";
    bool ok = true;
    for (int r = 0; r < rounds && ok; ++r) {
        const auto start = std::chrono::steady_clock::now();
        ok = std::system(command.c_str()) == 0;
        out.fold = std::min(out.fold, Seconds(std::chrono::steady_clock::now() - start));
    }
    std::remove(path);
    return ok;
}

void Print(const char* what, const Figures& f)
{
    std::printf("%s\n", what);
    std::printf("  WrapText:      %8.3f ms, %zu output lines\n", f.wrap * 1e3, f.lines);
    std::printf("  fold -s -w64:  %8.3f ms (including process start)\n", f.fold * 1e3);
    std::printf("  ratio WrapText / fold: %.2f (goal <= 2)\n", f.wrap / f.fold);
}

} // namespace

int main()
{
    const std::size_t size = 1 << 20;
    const std::string prose = MakeProse(size);

    // The same words as one line of 1 MiB: the case where cutting and carrying the rest
    // over again and again would cost time quadratic in the line's length.
    std::string oneLine;
    oneLine.reserve(prose.size());
    for (char c : prose)
        if (c != '\r' && c != '\n')
            oneLine += c;

    Figures paragraphs, single;
    if (!Measure(prose, paragraphs) || !Measure(oneLine, single)) {
        std::fprintf(stderr, "could not run fold on the bench text\n");
        return 1;
    }
    std::printf("input: %zu bytes of prose, column 65 (at most 64 characters a line), best of 5\n",
                size);
    Print("paragraphs of one line each:", paragraphs);
    Print("the whole text as one line:", single);
    return 0;
}
