#include "wipe/overwrite.h"

#include <atomic>

#include "wipe/wipe_generator.h"

namespace {
// The last seed tick in the low half; the high half is 1 once a seed has been handed out.
std::atomic<uint64_t> g_lastSeed{0};
}  // namespace

uint32_t NextSeedTick(uint32_t tickCount) {
    uint64_t last = g_lastSeed.load();
    for (;;) {
        uint32_t next = tickCount;
        uint32_t lastTick = static_cast<uint32_t>(last);
        // Ticks wrap after 49 days; "behind" is judged on the wrapped difference.
        if ((last >> 32) != 0 && static_cast<int32_t>(tickCount - lastTick) <= 0) next = lastTick + 1;
        if (g_lastSeed.compare_exchange_weak(last, (uint64_t{1} << 32) | next)) return next;
    }
}

bool OverwritePasses(OverwriteTarget& file, int passes) {
    alignas(8) unsigned char block[kWipeBlockSize];
    for (int pass = 0; pass < passes; ++pass) {
        uint64_t length = file.Size();
        file.Rewind();
        WipeGenerator generator(NextSeedTick(file.TickCount()));
        while (length > 0) {
            if (file.StopRequested()) return false;
            generator.FillBlock(block);
            size_t count = length < kWipeBlockSize ? static_cast<size_t>(length) : kWipeBlockSize;
            file.Write(block, count);
            length -= count;
            file.Commit();
        }
    }
    return true;
}
