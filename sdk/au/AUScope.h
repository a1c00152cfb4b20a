// A scope (global, input, output, ...) and its elements.
#pragma once

#include <memory>
#include <vector>

#include "AUElement.h"

class AUElementCreator {
public:
    virtual ~AUElementCreator() = default;
    virtual std::unique_ptr<AUElement> CreateElement(AudioUnitScope scope, AudioUnitElement element) = 0;
};

class AUScope {
public:
    void Initialize(AUElementCreator* creator, AudioUnitScope scope, UInt32 numberOfElements);
    AudioUnitScope GetScope() const { return mScope; }
    UInt32 GetNumberOfElements() const { return static_cast<UInt32>(mElements.size()); }
    // Null when the element does not exist.
    AUElement* GetElement(AudioUnitElement element) const {
        return element < mElements.size() ? mElements[element].get() : nullptr;
    }
    // Throws kAudioUnitErr_InvalidElement when it does not.
    AUElement* SafeGetElement(AudioUnitElement element) const;
    AUIOElement* GetIOElement(AudioUnitElement element) const;

private:
    AudioUnitScope mScope = kAudioUnitScope_Global;
    std::vector<std::unique_ptr<AUElement>> mElements;
};
