// The rows of a key list, packed: a row is a small record, and its four texts lie one after
// the other in blocks of text that never move. A million keys cost one record and their
// text bytes each, without a heap block per text, so a ring of that size reads in a blink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "keys/block_store.h"
#include "keys/key_list_sort.h"

class KeyRowTable {
public:
    size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    void clear();

    // Appends a row (its state bits are not kept: the list control holds selection and focus).
    // On std::bad_alloc the rows are as they were.
    void Append(const std::string_view (&texts)[kKeyListColumns], unsigned char image, intptr_t data = 0);
    void Append(const KeyListRow& row);

    // Column 0 to kKeyListColumns - 1 of row i (i below size()); valid until the table changes.
    std::string_view Text(size_t i, int column) const;
    unsigned char Image(size_t i) const { return rows_[i].image; }
    intptr_t Data(size_t i) const { return rows_[i].data; }
    // A copy of row i, state bits 0.
    KeyListRow Get(size_t i) const;

    // Removes every row i whose gone[i] is set (gone holds size() flags); the others keep their
    // order. The text of removed rows is given back once it outweighs what is still in use.
    void Remove(const std::vector<bool>& gone);

    // Bytes of text held in blocks, used or not, and used by the rows.
    size_t TextBytesHeld() const { return held_; }
    size_t TextBytesUsed() const { return used_; }

private:
    struct Packed {
        const char* text = nullptr;            // the four texts, one after the other
        uint32_t lengths[kKeyListColumns] = {};
        unsigned char image = 0;
        intptr_t data = 0;
    };
    struct Block {
        std::unique_ptr<char[]> bytes;
        size_t size = 0, filled = 0;
    };
    static constexpr size_t kFirstBlockBytes = size_t(1) << 12;
    static constexpr size_t kBlockBytes = size_t(1) << 20;

    // Room for n bytes of text at the end of the last block, or in a new one.
    char* Room(size_t n);
    // Copies every row's text into new blocks, dropping what removed rows left behind.
    void Repack();

    BlockStore<Packed> rows_;
    std::vector<Block> blocks_;
    size_t held_ = 0;  // sum of the blocks' sizes
    size_t used_ = 0;  // sum of the rows' text lengths
};
