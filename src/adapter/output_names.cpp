#include "adapter/output_names.h"

namespace {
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
    return dot != std::string::npos && dot > 0;
}

std::string NameStem(const std::string& path) {
    if (!HasExtension(path)) return path;
    return path.substr(0, path.rfind('.'));
}

std::string CryptOutputName(const std::string& input, const std::string& output, bool armor, bool detached) {
    const char* ext = armor ? ".asc" : detached ? ".sig" : ".pgp";
    if (!output.empty()) return HasExtension(output) ? output : output + ext;
    return NameStem(input) + ext;
}
