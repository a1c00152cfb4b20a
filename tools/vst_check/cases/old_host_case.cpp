// old-host-gets-null: a host too old for the effect (its version request
// answered so) gets no instance, and neither does one that passes no host
// callback; a current host then gets one as usual.
#include <string>

#include "cases.h"
#include "checker_audit.h"
#include "effect_expectations.h"
#include "host_callback.h"
#include "plugin_instance.h"

namespace vsthost::check {

namespace {

CaseResult runOldHost(CheckContext& context) {
    const VstPluginMainProc entry = context.library->entry();
    setHostVersionAnswer(expected::kRefusedHostVersion);
    AEffect* refused = checkerAudit().create(entry);
    setHostVersionAnswer(kVstVersion);
    // Called directly: without a callback there is nothing to audit.
    AEffect* withoutHost = entry(nullptr);
    // An instance handed out anyway is closed, not left behind.
    for (AEffect* unwanted : {refused, withoutHost}) {
        if (unwanted != nullptr) checkerAudit().dispatch(unwanted, effClose, 0, 0, nullptr, 0.0f);
    }
    bool currentHostServed = false;
    {
        PluginInstance instance(context.library, &checkerAudit());
        currentHostServed = instance.close() == 1;
    }
    const std::string figures =
        std::string("version ") + std::to_string(expected::kRefusedHostVersion) +
        (refused == nullptr ? ": no instance" : ": AN INSTANCE") +
        (withoutHost == nullptr ? "; no host callback: no instance" : "; no host callback: AN INSTANCE") +
        (currentHostServed ? "; a current host served" : "; a current host NOT served");
    return passIf(refused == nullptr && withoutHost == nullptr && currentHostServed, figures);
}

}  // namespace

const CheckCase kOldHostGetsNullCase{
    "old-host-gets-null", "a host answering the version request as too old, or passing no callback, gets no instance",
    runOldHost};

}  // namespace vsthost::check
