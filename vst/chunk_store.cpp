#include "chunk_store.h"

#include <cstdlib>
#include <cstring>

namespace tavelmorine {

ChunkStore::~ChunkStore() {
    for (void* block : blocks_) std::free(block);
}

void* ChunkStore::handOut(const void* source, std::size_t byteCount) noexcept {
    // Allocated before the oldest is freed, so no two blocks in a row share
    // an address.
    void* block = std::calloc(1, byteCount);
    if (block == nullptr) return nullptr;
    std::memcpy(block, source, byteCount);
    std::free(blocks_[oldest_]);
    blocks_[oldest_] = block;
    oldest_ = (oldest_ + 1) % kBlocksKept;
    return block;
}

}  // namespace tavelmorine
