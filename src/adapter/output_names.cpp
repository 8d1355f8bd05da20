/*
 * Derives the names of written files from the input path, the given output and the name stored in
 * the message. The path helpers cut at the last separator, and the two output functions build on
 * them. A stored name goes through UnescapeEngineName first and IsPlainFileName second, and only
 * then is it joined to the input's folder. Nothing here touches the disk or keeps state.
 */
#include "adapter/output_names.h"

namespace {
// The colon counts too, so "C:a.txt" splits into "C:" and "a.txt".
size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/:"); }
}  // namespace

std::string FileNamePart(const std::string& path) {
    size_t s = LastSeparator(path);
    return s == std::string::npos ? path : path.substr(s + 1);
}

std::string FolderPart(const std::string& path) {
    size_t s = LastSeparator(path);
    return s == std::string::npos ? std::string() : path.substr(0, s + 1);
}

bool HasExtension(const std::string& path) {
    std::string name = FileNamePart(path);
    size_t dot = name.rfind('.');
    // A dot in first place is part of the name: ".pgp" has no extension, "a.pgp" has one.
    return dot != std::string::npos && dot > 0;
}

std::string NameStem(const std::string& path) {
    if (!HasExtension(path)) return path;
    // Searching the whole path is enough, since HasExtension has shown that the last dot lies in
    // the last component.
    return path.substr(0, path.rfind('.'));
}

std::string CryptOutputName(const std::string& input, const std::string& output, bool armor, bool detached) {
    const char* ext = armor ? ".asc" : detached ? ".sig" : ".pgp";
    if (!output.empty()) return HasExtension(output) ? output : output + ext;
    return NameStem(input) + ext;
}

std::string UnescapeEngineName(const std::string& name) {
    std::string out;
    auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    for (size_t i = 0; i < name.size(); ++i) {
        // Needs two hex digits after the sign: "%41" becomes "A", while "%4" at the end or "%zz"
        // is copied unchanged.
        if (name[i] == '%' && i + 2 < name.size() && hex(name[i + 1]) >= 0 && hex(name[i + 2]) >= 0) {
            out += static_cast<char>(hex(name[i + 1]) * 16 + hex(name[i + 2]));
            i += 2;
        } else {
            out += name[i];
        }
    }
    return out;
}

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    for (unsigned char c : name)
        if (c < 0x20 || std::string("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string::npos) return false;
    if (name.back() == '.' || name.back() == ' ') return false;  // Windows drops them: another name
    // Device names stay devices with any extension.
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};
    for (const char* d : devices)
        if (base == d) return false;
    // Four characters exactly: "com1.txt" is refused, "COM10" passes.
    if (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '0' &&
        base[3] <= '9')
        return false;
    return true;
}

std::string DecryptOutputName(const std::string& input, const std::string& output, bool keepName,
                              const std::string& storedName) {
    if (!output.empty()) return output;
    const std::string fallback = HasExtension(input) ? NameStem(input) : input + ".out";
    if (!keepName && HasExtension(input)) return fallback;
    const std::string name = UnescapeEngineName(storedName);
    // The check must see the unescaped name, or "%2F" would bring in a separator unnoticed.
    return IsPlainFileName(name) ? FolderPart(input) + name : fallback;
}
