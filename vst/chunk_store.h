#pragma once

#include <cstddef>

namespace tavelmorine {

// The state chunk blocks an effect hands to its host. Hosts read a chunk
// after the call and never free it, so the effect keeps the newest blocks
// alive and frees older ones as new ones go out: memory stays bounded
// however often a host saves. Any thread, not during another save.
class ChunkStore {
public:
    ChunkStore() = default;
    ~ChunkStore();
    ChunkStore(const ChunkStore&) = delete;
    ChunkStore& operator=(const ChunkStore&) = delete;

    // A new zero-filled block of byteCount bytes holding a copy of source,
    // distinct from every block still alive; null when memory runs out.
    void* handOut(const void* source, std::size_t byteCount) noexcept;

    // Blocks alive at most: the newest, still being read, and the one before,
    // for hosts that save the bank and the program one after the other.
    static constexpr int kBlocksKept = 2;

private:
    void* blocks_[kBlocksKept] = {};
    int oldest_ = 0;
};

}  // namespace tavelmorine
