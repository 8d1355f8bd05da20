// Feeds arbitrary bytes to the packet scanning that picks an engine: as packets, as a key file
// and as a clear-signed text, and to the trust packets kept in today's ring. Nothing may crash, a
// split key file keeps every byte, and trust packets put back come out again as they went in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "adapter/modern_data.h"
#include "adapter/modern_trust.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    PacketSpan p;
    for (size_t at = 0; NextPacket(in, at, p); at = p.next)
        if (p.next <= at || p.next > in.size() || p.body + p.length > in.size()) std::abort();
    ReadMessageTraits(in);
    HoldsModernKeys(in);
    OnlyModernSignatures(in);
    std::string old, modern;
    SplitKeyPackets(in, old, modern);
    if (old.size() + modern.size() != in.size()) std::abort();
    ReadMessageTraits(KeyFilePackets(in));
    ClearSignatureIsModern(in);
    ModernTrust trust, again;
    const std::string bare = TakeTrustPackets(in, trust);
    if (bare.size() > in.size() || TakeTrustPackets(PutTrustPackets(bare, trust), again) != bare) std::abort();
    return 0;
}
