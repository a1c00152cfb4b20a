#pragma once

#include <cstddef>
#include <cstdint>

#include "spin_lock.h"

namespace tavelmorine {

// The state chunk blocks an effect hands to its host. Hosts read a chunk
// after the call and never free it, so the effect keeps each saving
// thread's newest blocks alive and frees that thread's older ones as new
// ones go out: memory stays bounded however often a host saves. A thread's
// block lives until the same thread saves twice more, so a host that saves
// from two threads at once never reads a block the other thread's save has
// freed. Any thread, any number at once.
class ChunkStore {
public:
    ChunkStore() = default;
    ~ChunkStore();
    ChunkStore(const ChunkStore&) = delete;
    ChunkStore& operator=(const ChunkStore&) = delete;

    // A new zero-filled block of byteCount bytes holding a copy of source,
    // distinct from every block still alive; null when memory runs out.
    void* handOut(const void* source, std::size_t byteCount) noexcept;

    // Blocks alive per saving thread at most: the newest, still being read,
    // and the one before, for hosts that save the bank and the program one
    // after the other.
    static constexpr int kBlocksKept = 2;
    // Saving threads remembered; past that the longest idle one's blocks go.
    static constexpr int kThreadsKept = 8;

private:
    struct ThreadBlocks {
        std::uintptr_t saver = 0;
        std::uint64_t lastSave = 0;  // 0: never used
        void* blocks[kBlocksKept] = {};
        int oldest = 0;
    };
    ThreadBlocks& blocksOf(std::uintptr_t saver);

    SpinLock lock_;
    ThreadBlocks threads_[kThreadsKept];
    std::uint64_t saves_ = 0;
};

}  // namespace tavelmorine
