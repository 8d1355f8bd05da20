// A key server's key block as arbitrary bytes: putting it in PGP 2.6's header forms never crashes,
// keeps every packet body and the text around the block, and a second pass changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/key_block_form.h"
#include "text/radix64.h"

namespace {

// The packet bodies in order, read the slow way; false when the data is no packet sequence.
bool Bodies(const std::string& data, std::vector<std::string>& bodies) {
    size_t pos = 0;
    while (pos < data.size()) {
        unsigned char ctb = static_cast<unsigned char>(data[pos]);
        if ((ctb & 0xC0) != 0x80 || (ctb & 3) == 3) return false;
        size_t width = size_t(1) << (ctb & 3);
        if (pos + 1 + width > data.size()) return false;
        uint64_t length = 0;
        for (size_t i = 0; i < width; ++i) length = length << 8 | static_cast<unsigned char>(data[pos + 1 + i]);
        if (length > data.size() - pos - 1 - width) return false;
        bodies.push_back(data.substr(pos + 1 + width, static_cast<size_t>(length)));
        pos += 1 + width + static_cast<size_t>(length);
    }
    return true;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    std::string decoded;
    Check(radix64::Decode(radix64::Encode(input), decoded) && decoded == input);

    std::string packets;
    if (PacketsInPgp26Form(input, packets)) {
        std::vector<std::string> before, after;
        Check(Bodies(input, before) && Bodies(packets, after) && before == after);
        std::string again;
        Check(PacketsInPgp26Form(packets, again) && again == packets);
    }

    // The input as an armored block of its own, and as free text.
    const std::string block = "Key:\n-----BEGIN PGP PUBLIC KEY BLOCK-----\n\n" + radix64::Encode(input) + "\n" +
                              radix64::ChecksumLine(input) + "\n-----END PGP PUBLIC KEY BLOCK-----\nafter";
    for (const std::string& text : {block, input}) {
        std::string once = KeyBlockInPgp26Form(text);
        Check(KeyBlockInPgp26Form(once) == once);
        size_t begin = text.find("-----BEGIN PGP PUBLIC KEY BLOCK-----");
        if (begin != std::string::npos) Check(once.compare(0, begin, text, 0, begin) == 0);
    }
    std::string rewritten = KeyBlockInPgp26Form(block);
    Check(rewritten.size() >= 5 && rewritten.compare(rewritten.size() - 5, 5, "after") == 0);
    return 0;
}
