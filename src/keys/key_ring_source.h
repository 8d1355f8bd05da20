// Random-access byte source the key ring reader walks. The reader asks for a few bytes at a
// time at positions it tracks itself, so a source never has to hold the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KeyRingSource {
public:
    virtual ~KeyRingSource() = default;
    // Length of the data in bytes, fixed for the life of the source.
    virtual uint64_t Size() const = 0;
    // Copies up to count bytes starting at offset; returns how many were copied. The reader
    // never asks beyond Size(); a short count means the data went away under it.
    virtual size_t ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
    // Where the bytes from offset on lie in memory, for a reader that takes many small pieces:
    // how many lie there one after the other (never beyond Size()), 0 when the source cannot
    // tell. The pointer holds until the next call on the source.
    virtual size_t View(uint64_t offset, const unsigned char*& data) {
        (void)offset;
        data = nullptr;
        return 0;
    }
};

// A file opened for reading only, in binary mode, read through a small window buffer.
// The file is closed when the source is destroyed.
class FileKeyRingSource : public KeyRingSource {
public:
    // Bytes read at a time: a few reads a megabyte, since each costs a system call.
    static constexpr size_t kWindowSize = 65536;

    ~FileKeyRingSource() override;
    FileKeyRingSource(const FileKeyRingSource&) = delete;
    FileKeyRingSource& operator=(const FileKeyRingSource&) = delete;

    // Null when the file cannot be opened or its length cannot be found.
    static std::unique_ptr<FileKeyRingSource> Open(const std::string& path);

    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;
    size_t View(uint64_t offset, const unsigned char*& data) override;

private:
    explicit FileKeyRingSource(void* file, uint64_t size);
    bool Fill(uint64_t offset);

    void* file_;            // FILE*, kept out of the header
    uint64_t size_;
    std::vector<unsigned char> window_;
    uint64_t windowStart_ = 0;
    size_t windowLength_ = 0;
};

// Bytes held in memory (tests, the fuzz target, text already loaded by a caller).
class MemoryKeyRingSource : public KeyRingSource {
public:
    MemoryKeyRingSource(const void* data, size_t size) : data_(static_cast<const unsigned char*>(data)), size_(size) {}
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;
    size_t View(uint64_t offset, const unsigned char*& data) override;

private:
    const unsigned char* data_;
    size_t size_;
};
