#pragma once

#include <cstddef>

#include "spin_lock.h"

namespace tavelmorine {

// The state chunk blocks an effect hands to its host. Hosts read a chunk
// after the call and never free it, so the effect keeps the newest blocks
// alive and frees older ones as new ones go out: memory stays bounded
// however often a host saves. A block lives through the next seven saves,
// from any thread, so a host that saves from two threads at once never reads
// a block the other thread's save has freed. Any thread, any number at once.
class ChunkStore {
public:
    ChunkStore() = default;
    ~ChunkStore();
    ChunkStore(const ChunkStore&) = delete;
    ChunkStore& operator=(const ChunkStore&) = delete;

    // A new zero-filled block of byteCount bytes holding a copy of source,
    // distinct from every block still alive; null when memory runs out.
    void* handOut(const void* source, std::size_t byteCount) noexcept;

    // Blocks alive at most: the newest, still being read, the one before
    // (hosts save the bank and the program one after the other), and room
    // for saves that other threads make meanwhile.
    static constexpr int kBlocksKept = 8;

private:
    SpinLock lock_;
    void* blocks_[kBlocksKept] = {};
    int oldest_ = 0;
};

}  // namespace tavelmorine
