// Feeds arbitrary bytes to the adapter's key ring code as a ring, as a key file and as the
// engine's check listing, and to the validity count of PGP 2.6 keys and today's: nothing may crash,
// and a ring once written reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "adapter/modern_trust.h"
#include "adapter/pgp_ring.h"
#include "adapter/pgp_ring_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    KeyRing ring;
    std::string error;
    ParseKeyRing(in, ring, &error);
    const std::string written = WriteKeyRing(ring);
    KeyRing again;
    if (!ParseKeyRing(written, again, &error) || WriteKeyRing(again) != written) std::abort();

    const CheckMarks marks = ReadCheckMarks(in);
    ApplyCheckMarks(ring, marks);
    // Any counts config.txt may give, from the input's size.
    UpdateTrust(ring, TrustCounts{1 + static_cast<int>(size % kMaxTrustCount), 1 + static_cast<int>(size / 3 % kMaxTrustCount)});
    KeyRing modern = ring;
    ModernTrust stored;
    UpdateModernTrust(modern, marks, {ring.keys.empty() ? std::string() : ring.keys[0].info.keyId64}, stored);
    RingListingText(ring, "r", "", true, true);
    RingCheckText(ring, marks, "r", "");
    KeyRing file;
    if (ReadKeyFile(in, file, &error)) {
        const AddCount added = AddKeys(ring, file);
        AddedKeysText(ring, added, marks);
        for (const RingEntry& k : ring.keys) {
            KeyForUserIdText(k);
            ExportKey(k);
        }
    }
    return 0;
}
