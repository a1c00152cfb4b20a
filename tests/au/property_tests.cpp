// The sizes and write rights the component reports for its fixed-size
// properties, and their scope checks.
#include <gtest/gtest.h>

#include "au_fixture.h"

namespace {

struct FixedProperty {
    AudioUnitPropertyID id;
    const char* name;
    UInt32 size;
    bool writable;
};

constexpr FixedProperty kGlobalProperties[] = {
    {kAudioUnitProperty_ClassInfo, "class info", sizeof(CFPropertyListRef), true},
    {kAudioUnitProperty_Latency, "latency", sizeof(Float64), false},
    {kAudioUnitProperty_TailTime, "tail time", sizeof(Float64), false},
    {kAudioUnitProperty_MaximumFramesPerSlice, "maximum frames per slice", sizeof(UInt32), true},
    {kAudioUnitProperty_PresentPreset, "present preset", sizeof(AUPreset), true},
};

}  // namespace

TEST_F(AudioUnitTest, FixedSizeGlobalPropertiesReportTheirSizeAndWriteRight) {
    for (const FixedProperty& property : kGlobalProperties) {
        UInt32 size = 0;
        Boolean writable = !property.writable;
        ASSERT_EQ(unit->propertyInfo(property.id, kAudioUnitScope_Global, 0, size, writable), noErr) << property.name;
        EXPECT_EQ(size, property.size) << property.name;
        EXPECT_EQ(static_cast<bool>(writable), property.writable) << property.name;
        for (const AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
            EXPECT_EQ(unit->propertyInfo(property.id, scope, 0, size, writable), kAudioUnitErr_InvalidScope)
                << property.name << " in scope " << scope;
        }
    }
}
