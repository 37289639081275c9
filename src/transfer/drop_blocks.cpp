/*
 * Builds the text and drop-file blocks in memory and reads the names back out of a drop-file
 * block. Both builders get zero-filled memory from Allocate and copy only the text in, so
 * terminators are never written explicitly.
 */
#include "transfer/drop_blocks.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace peekar {

namespace {

std::optional<ByteBlock> Allocate(std::size_t size) {
    // A size beyond what a vector can hold throws length_error, not bad_alloc; both become an
    // empty optional.
    try {
        return ByteBlock(size, 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<ByteBlock> MakeTextBlock(std::string_view text) {
    std::optional<ByteBlock> block = Allocate(text.size() + 1);
    if (block && !text.empty()) std::memcpy(block->data(), text.data(), text.size());
    return block;
}

std::optional<ByteBlock> MakeDropFiles(const std::vector<std::string>& names) {
    // For "/a" and "/bc" this is 20 + 2 + 3 + 4 = 29 bytes: names at 20 and 23, closing zeros at
    // 27 and 28.
    std::size_t size = kDropFilesHeaderSize + 2;
    for (const std::string& name : names) size += name.size() + 1;
    std::optional<ByteBlock> block = Allocate(size);
    if (!block) return block;
    std::uint8_t* p = block->data();
    PutLe32(p + 0, kDropFilesHeaderSize);  // pFiles
    PutLe32(p + 4, 0);                     // pt.x
    PutLe32(p + 8, 0);                     // pt.y
    PutLe32(p + 12, 1);                    // fNC
    PutLe32(p + 16, 0);                    // fWide
    std::size_t offset = kDropFilesHeaderSize;
    for (const std::string& name : names) {
        if (!name.empty()) std::memcpy(p + offset, name.data(), name.size());
        offset += name.size() + 1;  // the zero byte is already there
    }
    return block;
}

std::optional<ByteBlock> MakeDropFile(const std::string& name) {
    return MakeDropFiles(std::vector<std::string>{name});
}

std::vector<std::string> DropFileNames(ByteSpan block) {
    std::vector<std::string> names;
    if (block.size() < kDropFilesHeaderSize) return names;
    const std::uint32_t first = Le32(block.data());
    const std::uint32_t wide = Le32(block.data() + 16);
    // An offset equal to the block size passes and yields no names, as the loop below does not
    // run.
    if (wide != 0 || first > block.size()) return names;
    std::size_t offset = first;
    while (offset < block.size()) {
        // The search is bounded by the bytes left, so a missing terminator cannot lead the read
        // past the block.
        const void* end = std::memchr(block.data() + offset, 0, block.size() - offset);
        if (end == nullptr) return {};  // an unterminated name: malformed
        const std::size_t length = static_cast<const std::uint8_t*>(end) - (block.data() + offset);
        if (length == 0) break;
        names.emplace_back(reinterpret_cast<const char*>(block.data() + offset), length);
        offset += length + 1;
    }
    return names;
}

}  // namespace peekar
