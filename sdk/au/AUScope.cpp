/*
 * Fills a scope with elements made by a creator, and turns a failed lookup into a thrown OSStatus.
 */
#include "AUScope.h"

void AUScope::Initialize(AUElementCreator* creator, AudioUnitScope scope, UInt32 numberOfElements) {
    mScope = scope;
    // Existing elements survive: going from 1 to 3 creates only elements 1 and 2.
    while (mElements.size() < numberOfElements)
        mElements.push_back(creator->CreateElement(scope, static_cast<AudioUnitElement>(mElements.size())));
    // Takes effect only when shrinking; the dropped elements are destroyed.
    mElements.resize(numberOfElements);
}

AUElement* AUScope::SafeGetElement(AudioUnitElement element) const {
    AUElement* found = GetElement(element);
    if (found == nullptr) throw static_cast<OSStatus>(kAudioUnitErr_InvalidElement);
    return found;
}

AUIOElement* AUScope::GetIOElement(AudioUnitElement element) const {
    AUIOElement* found = SafeGetElement(element)->AsIOElement();
    if (found == nullptr) throw static_cast<OSStatus>(kAudioUnitErr_InvalidElement);
    return found;
}
