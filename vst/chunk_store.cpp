#include "chunk_store.h"

#include <cstdlib>
#include <cstring>

namespace tavelmorine {

ChunkStore::ChunkStore() {
    // Some thread libraries set up a mutex, and the record of a thread they
    // did not start, on first use: done here, with the instance, a save
    // allocates its block and nothing else.
    const std::lock_guard<std::mutex> lock(mutex_);
    threads_[0].saver = std::this_thread::get_id();
}

ChunkStore::~ChunkStore() {
    for (ThreadBlocks& thread : threads_) {
        for (void* block : thread.blocks) std::free(block);
    }
}

ChunkStore::ThreadBlocks& ChunkStore::blocksOf(std::thread::id saver) {
    ThreadBlocks* idlest = &threads_[0];
    for (ThreadBlocks& thread : threads_) {
        if (thread.saver == saver) return thread;
        if (thread.lastSave < idlest->lastSave) idlest = &thread;
    }
    // A thread not seen before takes a free slot (never used: last save 0)
    // or the longest idle one, whose blocks its host has long read.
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
    const std::lock_guard<std::mutex> lock(mutex_);
    ThreadBlocks& thread = blocksOf(std::this_thread::get_id());
    thread.lastSave = ++saves_;
    std::free(thread.blocks[thread.oldest]);
    thread.blocks[thread.oldest] = block;
    thread.oldest = (thread.oldest + 1) % kBlocksKept;
    return block;
}

}  // namespace tavelmorine
