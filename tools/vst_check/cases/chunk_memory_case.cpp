// chunk-memory: a host that saves often (10,000 times, bank and program in
// turn) keeps only a few chunk blocks alive; every save is a block of its
// own; closing the instance gives back everything it took. Counted by the
// real-time monitor inside the plug-in's own calls only.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "cases.h"
#include "checker_audit.h"
#include "effect_expectations.h"
#include "plugin_instance.h"
#include "realtime_monitor.h"

namespace vsthost::check {

namespace {

constexpr int kSaves = 10000;

std::int64_t alive(const realtime_monitor::Counts& counts) {
    return static_cast<std::int64_t>(counts.allocations) - static_cast<std::int64_t>(counts.releases);
}

CaseResult runChunkMemory(CheckContext& context) {
    realtime_monitor::attach(reinterpret_cast<const void*>(context.library->entry()));
    WatchEveryCall watch;
    realtime_monitor::resetCounts();
    auto instance = std::make_unique<PluginInstance>(context.library, &checkerAudit());
    const realtime_monitor::Counts created = realtime_monitor::counts();
    std::int64_t mostAlive = alive(created);
    for (int save = 0; save < kSaves; ++save) {
        void* data = nullptr;
        instance->dispatch(effGetChunk, save % 2, 0, &data);
        mostAlive = std::max(mostAlive, alive(realtime_monitor::counts()));
    }
    const realtime_monitor::Counts saved = realtime_monitor::counts();
    const VstIntPtr closed = instance->close();
    instance.reset();
    const realtime_monitor::Counts after = realtime_monitor::counts();

    const std::uint64_t saveBlocks = saved.allocations - created.allocations;
    const std::int64_t growth = mostAlive - alive(created);
    const std::string figures = figuresText("created with ", alive(created), " blocks alive; ", kSaves, " saves took ",
                                            saveBlocks, " blocks, at most ", growth,
                                            " alive beyond the instance's own (limit ", expected::kChunkBlocksAlive,
                                            "); after close (answered ", closed, ") ", alive(after), " blocks left");
    return passIf(saveBlocks >= static_cast<std::uint64_t>(kSaves) &&
                      growth <= static_cast<std::int64_t>(expected::kChunkBlocksAlive) && alive(after) == 0 &&
                      closed == 1,
                  figures);
}

}  // namespace

const CheckCase kChunkMemoryCase{
    "chunk-memory", "10,000 saves: each a new block, only a few kept alive; closing gives back every block",
    runChunkMemory, realtime_monitor::available};

}  // namespace vsthost::check
