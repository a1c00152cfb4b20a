#pragma once

#include "check_case.h"

// The cases, one file each in this folder; check_case.cpp lists them in order.
namespace auhost::check {

extern const CheckCase kOpenCloseCyclesCase;
extern const CheckCase kFormatsCase;
extern const CheckCase kParameterInfoCase;
extern const CheckCase kClassInfoCase;
extern const CheckCase kRenderSlicesCase;
extern const CheckCase kScheduledEventsCase;
extern const CheckCase kBypassResetCase;
extern const CheckCase kSilenceFlagsCase;
extern const CheckCase kThreadsCase;
extern const CheckCase kRealtimeCase;
extern const CheckCase kFpuStateCase;
extern const CheckCase kDenormalCostCase;
extern const CheckCase kExportsCase;

}  // namespace auhost::check
