// The real-time rules and the floating-point settings: process, flush and
// reset allocate nothing and lock nothing; no call changes the host's
// floating-point control settings.

#include <string>

#include "check_case.h"
#include "fpu_watch.h"
#include "realtime_case.h"
#include "realtime_monitor.h"
#include "rig.h"

namespace claphost::check {

namespace {

namespace rt = realtime_monitor;
namespace fpu = check_support;

CaseResult runRealtime(CheckContext& context) {
    if (auto notMeasured = check_support::realtimeNotMeasured()) return *notMeasured;
    std::mt19937 random(3);
    const auto input = material<float>(8192, random, 1.0);
    Channels<float> output(8192);
    const auto inputDouble = material<double>(8192, random, 1.0);
    Channels<double> outputDouble(8192);
    Rig rig(context.library, 9);
    // A zero below proves nothing unless the monitor counts what the audio
    // thread allocates.
    bool live = false;
    rig.audio().run([&] { live = rt::countsAreLive(); });
    if (!live) return {false, "the monitor does not see the audio thread's allocations"};
    const int hooked = rt::attach(rig.instance().plugin().desc);
    rig.instance().setAuditHooks(&rt::startWatching, &rt::stopWatching);
    clap_param_info_t info{};
    const bool hasParameter =
        rig.instance().params() != nullptr && rig.instance().params()->get_info(&rig.instance().plugin(), 0, &info);
    rt::resetCounts();
    std::size_t calls = 0;
    std::size_t start = 0;
    for (std::uint32_t length : check_support::kRealtimeBlockLengths) {
        const ParameterChange changes[] = {{0, info.id, info.max_value}, {length / 2, info.id, info.min_value}};
        const std::span<const ParameterChange> events(changes, hasParameter ? 2 : 0);
        rig.process<float>(input.from(start).data(), output.from(start).data(), length, events);
        rig.process<double>(inputDouble.from(start).data(), outputDouble.from(start).data(), length, events);
        rig.audio().run([&] { rig.instance().flush(events); });
        calls += 3;
        start += length;
    }
    rig.audio().run([&] { rig.instance().reset(); });
    ++calls;
    const rt::Counts counts = rt::counts();
    rig.instance().setAuditHooks(nullptr, nullptr);
    return check_support::realtimeVerdict(counts, std::to_string(calls) + " audio-thread calls",
                                          hooked > 0 ? ", " + std::to_string(hooked) + " imports hooked" : "");
}

// Every call under the default settings and under a host's flush-to-zero
// with downward rounding: the control settings come back as they were.
CaseResult runFpuState(CheckContext& context) {
    const fpu::FpuWatch watch = fpu::watchUnderHostModes([&](fpu::FpuWatch& calls, std::uint64_t modes) {
        std::mt19937 random(4);
        const auto input = material<float>(2048, random, 1.0);
        Channels<float> output(2048);
        auto instance = std::make_unique<ClapInstance>(context.library);
        calls.note("create and init");
        instance->activate(48000.0, 1, 2048);
        calls.note("activate");
        AudioThread audio;
        // The audio thread starts with the process's default settings;
        // it takes the same ones as the main thread for the test.
        fpu::FpuControl audioBefore;
        fpu::FpuControl audioAfter;
        audio.run([&] {
            fpu::writeModeRegister(modes);
            audioBefore = fpu::readFpuControl();
            instance->startProcessing();
            instance->process(input.from(0).data(), output.from(0).data(), 2048);
            instance->reset();
            instance->stopProcessing();
            audioAfter = fpu::readFpuControl();
        });
        calls.noteAgainst("audio-thread calls", audioBefore, audioAfter);
        instance->saveState();
        calls.note("save");
        instance->deactivate();
        calls.note("deactivate");
        instance.reset();
        calls.note("destroy");
    });
    return {watch.unchanged(), watch.figures()};
}

const CaseRegistration realtime{{"realtime", "process, flush and reset allocate nothing and lock nothing",
                                 runRealtime}};
const CaseRegistration fpuState{
    {"fpu-state", "every call leaves the floating-point control settings as the host set them", runFpuState}};

}  // namespace

}  // namespace claphost::check
