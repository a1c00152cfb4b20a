// The real-time rules and the floating-point settings: run and
// connect_port allocate nothing and lock nothing; no call changes the
// host's floating-point control settings.

#include <limits>
#include <string>

#include "check_case.h"
#include "fpu_watch.h"
#include "realtime_case.h"
#include "realtime_monitor.h"
#include "rig.h"

namespace lv2host::check {

namespace {

namespace rt = realtime_monitor;
namespace fpu = check_support;

CaseResult runRealtime(CheckContext& context) {
    if (auto notMeasured = check_support::realtimeNotMeasured()) return *notMeasured;
    if (!rt::countsAreLive()) return {false, "the monitor does not see this thread's allocations"};
    std::mt19937 random(3);
    const Channels input = material(6000, random, 1.0);
    Channels output(6000);
    const float controls[] = {0.9f, 0.1f, std::numeric_limits<float>::quiet_NaN(), 1.5f};
    Rig rig(context.library, 9);
    std::size_t calls = 0;
    std::size_t start = 0;
    rt::resetCounts();
    {
        rt::WatchedScope watched;
        for (std::uint32_t length : check_support::kRealtimeBlockLengths) {
            rig.run(input, output, start, length, controls[calls % 4]);
            rig.instance().run(0);
            calls += 6;  // four connections and two runs
            start += length;
        }
    }
    const rt::Counts counts = rt::counts();
    return check_support::realtimeVerdict(
        counts, std::to_string(calls) + " connect_port and run calls over " + std::to_string(start) + " frames",
        "; monitor live");
}

// Every call under the default settings and under a host's flush-to-zero
// with downward rounding: the control settings come back as they were.
CaseResult runFpuState(CheckContext& context) {
    const fpu::FpuWatch watch = fpu::watchUnderHostModes([&](fpu::FpuWatch& calls, std::uint64_t) {
        std::mt19937 random(4);
        const Channels input = material(2048, random, 1.0);
        Channels output(2048);
        auto instance = std::make_unique<Lv2Instance>(context.library);
        calls.note("instantiate");
        float control = 0.95f;
        instance->connect(kControl, &control);
        instance->connectAudio(input.left.data(), input.right.data(), output.left.data(), output.right.data());
        calls.note("connect_port");
        instance->activate();
        calls.note("activate");
        instance->run(2048);
        calls.note("run");
        instance->deactivate();
        calls.note("deactivate");
        instance.reset();
        calls.note("cleanup");
    });
    return {watch.unchanged(), watch.figures()};
}

const CaseRegistration realtime{{"realtime", "run and connect_port allocate nothing and lock nothing", runRealtime}};
const CaseRegistration fpuState{
    {"fpu-state", "every call leaves the floating-point control settings as the host set them", runFpuState}};

}  // namespace

}  // namespace lv2host::check
