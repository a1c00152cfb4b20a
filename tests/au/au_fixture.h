// Loads the built component once per suite and opens a fresh instance per test.
#pragma once

#include <gtest/gtest.h>

#include "effect_info.h"
#include "host_buffers.h"
#include "hosted_audio_unit.h"
#include "hosted_component.h"
#include "loaded_component.h"
#include "signal_input.h"

class AudioUnitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        const auhost::HostedComponent hosted = auhost::hostedComponent();
        component = auhost::LoadedComponent::load(TAVELMORINE_AU_PATH, hosted.entryName, hosted.description, error);
        ASSERT_TRUE(component) << error;
    }
    static void TearDownTestSuite() { component.reset(); }
    void SetUp() override {
        // Stops the test here if the suite loaded nothing, before the next line dereferences the
        // pointer.
        ASSERT_TRUE(component);
        ASSERT_EQ(auhost::HostedAudioUnit::open(*component, unit), noErr);
    }
    // Closes the instance after each test, and so before TearDownTestSuite drops the component it
    // was opened from.
    void TearDown() override { unit.reset(); }

    // Static because the suite-level functions are static and the tests share it.
    static inline std::unique_ptr<auhost::LoadedComponent> component;
    std::unique_ptr<auhost::HostedAudioUnit> unit;
};
