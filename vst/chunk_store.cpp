#include "chunk_store.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "thread_key.h"

namespace tavelmorine {

ChunkStore::~ChunkStore() {
    for (ThreadBlocks& thread : threads_) {
        for (void* block : thread.blocks) std::free(block);
    }
}

ChunkStore::ThreadBlocks& ChunkStore::blocksOf(std::uintptr_t saver) {
    ThreadBlocks* idlest = &threads_[0];
    for (ThreadBlocks& thread : threads_) {
        if (thread.lastSave != 0 && thread.saver == saver) return thread;
        if (thread.lastSave < idlest->lastSave) idlest = &thread;
    }
    // A thread not seen before takes a slot never used or the longest idle
    // one, whose blocks its host has long read.
    for (void*& block : idlest->blocks) {
        std::free(block);
        block = nullptr;
    }
    idlest->saver = saver;
    idlest->oldest = 0;
    return *idlest;
}

void* ChunkStore::handOut(const void* source, std::size_t byteCount) noexcept {
    // Allocated before the oldest is freed, so no two blocks in a row share
    // an address.
    void* block = std::calloc(1, byteCount);
    if (block == nullptr) return nullptr;
    std::memcpy(block, source, byteCount);
    const std::uintptr_t saver = currentThreadKey();
    const std::lock_guard<SpinLock> lock(lock_);
    ThreadBlocks& thread = blocksOf(saver);
    thread.lastSave = ++saves_;
    std::free(thread.blocks[thread.oldest]);
    thread.blocks[thread.oldest] = block;
    thread.oldest = (thread.oldest + 1) % kBlocksKept;
    return block;
}

}  // namespace tavelmorine
