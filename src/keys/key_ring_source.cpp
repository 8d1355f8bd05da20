/*
 * Serves the bytes of a key ring by offset, either from an open file through one sliding window or
 * straight from memory the caller holds. For a file, ReadAt copies out of whatever View exposes,
 * and View calls Fill when the wanted offset lies outside the window. A pointer from View
 * therefore goes stale once a later call refills the window.
 */
#include "keys/key_ring_source.h"

#include <cstdio>
#include <cstring>

namespace {


FILE* AsFile(void* f) { return static_cast<FILE*>(f); }

// 64-bit seeks where the C library has them, so a large file is measured correctly.
bool SeekTo(FILE* f, uint64_t offset, int whence) {
#if defined(_WIN32)
    return _fseeki64(f, static_cast<long long>(offset), whence) == 0;
#else
    return fseeko(f, static_cast<off_t>(offset), whence) == 0;
#endif
}

bool TellPosition(FILE* f, uint64_t& position) {
#if defined(_WIN32)
    long long p = _ftelli64(f);
#else
    off_t p = ftello(f);
#endif
    if (p < 0) return false;
    position = static_cast<uint64_t>(p);
    return true;
}

} // namespace

std::unique_ptr<FileKeyRingSource> FileKeyRingSource::Open(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    std::setvbuf(f, nullptr, _IONBF, 0);  // the window is the buffer
    uint64_t size = 0;
    // No object owns f yet, so each failure from here on has to close it by hand.
    if (!SeekTo(f, 0, SEEK_END) || !TellPosition(f, size) || !SeekTo(f, 0, SEEK_SET)) {
        std::fclose(f);
        return nullptr;
    }
    return std::unique_ptr<FileKeyRingSource>(new FileKeyRingSource(f, size));
}

FileKeyRingSource::FileKeyRingSource(void* file, uint64_t size) : file_(file), size_(size) {}

FileKeyRingSource::~FileKeyRingSource() {
    if (file_) std::fclose(AsFile(file_));
}

// The window starts exactly at offset, with no alignment. Its length is zeroed first, so after a
// failed seek it counts as empty and the next View tries again instead of serving old bytes under
// a new start.
bool FileKeyRingSource::Fill(uint64_t offset) {
    if (window_.empty()) window_.resize(kWindowSize);
    windowLength_ = 0;
    windowStart_ = offset;
    if (!SeekTo(AsFile(file_), offset, SEEK_SET)) return false;
    windowLength_ = std::fread(window_.data(), 1, window_.size(), AsFile(file_));
    return windowLength_ > 0;
}

size_t FileKeyRingSource::ReadAt(uint64_t offset, void* buffer, size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    size_t copied = 0;
    // Each pass takes what the window still holds: 10 bytes at offset 65530 of a window starting
    // at 0 come as 6, then 4 after a refill at 65536. An empty view ends the loop with a short
    // count.
    while (copied < count) {
        const unsigned char* from;
        size_t n = View(offset + copied, from);
        if (n == 0) break;
        if (n > count - copied) n = count - copied;
        std::memcpy(out + copied, from, n);
        copied += n;
    }
    return copied;
}

size_t MemoryKeyRingSource::ReadAt(uint64_t offset, void* buffer, size_t count) {
    // Must precede the subtraction, which would wrap for an offset past the end.
    if (offset >= size_) return 0;
    size_t available = size_ - static_cast<size_t>(offset);
    if (count > available) count = available;
    if (count) std::memcpy(buffer, data_ + offset, count);
    return count;
}

size_t FileKeyRingSource::View(uint64_t offset, const unsigned char*& data) {
    data = nullptr;
    if (offset >= size_) return 0;
    if (offset < windowStart_ || offset >= windowStart_ + windowLength_) {
        if (!Fill(offset)) return 0;
    }
    size_t inWindow = static_cast<size_t>(offset - windowStart_);
    data = window_.data() + inWindow;
    return windowLength_ - inWindow;
}

size_t MemoryKeyRingSource::View(uint64_t offset, const unsigned char*& data) {
    data = nullptr;
    if (offset >= size_) return 0;
    data = data_ + offset;
    return size_ - static_cast<size_t>(offset);
}
