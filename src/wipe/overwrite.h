// The overwrite passes of a wipe over an abstract open file, so that the same loop serves the
// Windows file layer and the host benchmark.
#pragma once

#include <cstddef>
#include <cstdint>

class OverwriteTarget {
public:
    virtual ~OverwriteTarget() {}
    // The file's current size (the position may move).
    virtual uint64_t Size() = 0;
    virtual void Rewind() = 0;
    // Write errors do not stop a pass: the rest of the file is still overwritten.
    virtual void Write(const unsigned char* data, size_t size) = 0;
    // Forces what was written to the disk.
    virtual void Commit() = 0;
    // Asked before every block; true ends the overwrite at once.
    virtual bool StopRequested() = 0;
    // The millisecond tick count that seeds each pass.
    virtual uint32_t TickCount() = 0;
};

// Every pass rewrites the whole file from its first byte in kWipeBlockSize blocks, each committed,
// with a new seed. Returns false when a stop was requested.
bool OverwritePasses(OverwriteTarget& file, int passes);

// The tick count as the seed of a pass: a tick equal to or behind the one used last in this
// process is moved on by one, so two passes within one millisecond still write different data.
uint32_t NextSeedTick(uint32_t tickCount);
