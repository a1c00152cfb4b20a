/*
 * Declares the case constants, each defined in a source file of its own, so that a list can refer
 * to them without knowing how a case runs.
 */
#pragma once

#include "check_case.h"

// The cases, one file each in this folder; check_case.cpp lists them in order.
namespace vsthost::check {

// A const at namespace scope is private to its source file unless first declared extern. A case
// file must therefore include this header before its definition, or the constant will not link.
extern const CheckCase kUsableEffectCase;
extern const CheckCase kOpenCloseCyclesCase;
extern const CheckCase kOldHostGetsNullCase;
extern const CheckCase kAEffectValuesCase;
extern const CheckCase kFreshThreadSeedsCase;
extern const CheckCase kProcessingGridCase;
extern const CheckCase kBlockPartitionCase;
extern const CheckCase kMatchesCoreCase;
extern const CheckCase kParameterCase;
extern const CheckCase kStateCase;
extern const CheckCase kChunkMemoryCase;
extern const CheckCase kProgramRequestsCase;
extern const CheckCase kTextBoundsCase;
extern const CheckCase kDisplayCase;
extern const CheckCase kCanDoCase;
extern const CheckCase kBaseAnswersCase;
extern const CheckCase kThreadsCase;
extern const CheckCase kRealtimeCase;
extern const CheckCase kFpuStateCase;
extern const CheckCase kCallingConventionCase;
extern const CheckCase kDenormalCostCase;
extern const CheckCase kExportsCase;

}  // namespace vsthost::check
