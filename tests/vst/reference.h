#pragma once

// The checker's reference (the signal core run as a host runs the plug-in)
// and its expectations of the effect, under the names the tests use.

#include "core_reference.h"
#include "effect_expectations.h"

namespace tavelmorine::test {

using vsthost::check::firstDifference;
using vsthost::check::kAutomation;
using vsthost::check::runCore;
using vsthost::check::Seeds;
using vsthost::check::StereoSignal;
using vsthost::check::testSignal;
namespace expected = vsthost::check::expected;

}  // namespace tavelmorine::test
