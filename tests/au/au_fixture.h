// Loads the built component once per suite and opens a fresh instance per test.
#pragma once

#include <gtest/gtest.h>

#include "effect_info.h"
#include "au_host.h"

class AudioUnitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        component = auhost::LoadedComponent::load(TAVELMORINE_AU_PATH, tavelmorine::info::au::kEntryName,
                                                  auhost::tavelmorineDescription(), error);
        ASSERT_TRUE(component) << error;
    }
    static void TearDownTestSuite() { component.reset(); }
    void SetUp() override {
        ASSERT_TRUE(component);
        ASSERT_EQ(auhost::HostedAudioUnit::open(*component, unit), noErr);
    }
    void TearDown() override { unit.reset(); }

    static inline std::unique_ptr<auhost::LoadedComponent> component;
    std::unique_ptr<auhost::HostedAudioUnit> unit;
};
