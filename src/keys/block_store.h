// Items in blocks of a fixed size: appending never moves the items already held (no copy of a
// million rows as the store grows), and at most one block is held beyond what is used.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

template <class T, size_t kBlock = 4096>
class BlockStore {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return blocks_[i / kBlock][i % kBlock]; }
    const T& operator[](size_t i) const { return blocks_[i / kBlock][i % kBlock]; }

    void push_back(T&& item) { emplace_back() = std::move(item); }
    // The next item, as a default item does, to be filled in place.
    T& emplace_back() {
        if (size_ == blocks_.size() * kBlock) {
            std::unique_ptr<T[]> block(new T[kBlock]);
            blocks_.push_back(std::move(block));
        }
        return (*this)[size_++];
    }
    void pop_back() { resize(size_ - 1); }
    // Shortens the store to n items; the items beyond are emptied and spare blocks released.
    void resize(size_t n) {
        for (size_t i = n; i < size_; ++i) (*this)[i] = T();
        if (n < size_) size_ = n;
        blocks_.resize((size_ + kBlock - 1) / kBlock);
    }
    void clear() {
        blocks_.clear();
        size_ = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    size_t size_ = 0;
};
