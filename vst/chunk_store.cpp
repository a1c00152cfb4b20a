#include "chunk_store.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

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
    const std::lock_guard<SpinLock> lock(lock_);
    std::free(blocks_[oldest_]);
    blocks_[oldest_] = block;
    oldest_ = (oldest_ + 1) % kBlocksKept;
    return block;
}

}  // namespace tavelmorine
