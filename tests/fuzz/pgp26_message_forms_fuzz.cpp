// Feeds arbitrary bytes to the choice of what is read in process: as a message's packets, as a
// ring to take a key from and as a clear-signed text. Nothing may crash, and a header put in keeps
// every byte of the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "adapter/pgp26_message_forms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    ReadableInProcess(in);
    // A key's packets are a part of the ring, never more.
    if (KeyPackets(in, in.size() >= 16 ? in.substr(0, 16) : "0000000000000000").size() > in.size()) std::abort();
    const std::string withHash = ClearSignatureWithHash(in);
    if (!withHash.empty() && withHash.size() != in.size() + 10 && withHash.size() != in.size() + 11) std::abort();
    return 0;
}
