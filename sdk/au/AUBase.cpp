/*
 * Builds an audio unit's five scopes of elements, runs its initialize and cleanup cycle, and
 * answers requests for parameters and properties. Elements are made in CreateElements, after
 * construction, and later calls look them up through the scopes. Property requests enter one of
 * three Dispatch functions, which handle the standard IDs and pass the rest to virtual methods.
 * Reading a property depends on DispatchGetPropertyInfo having run first, since that makes the
 * scope checks and gives the size. The initialized flag is shared by all this: it blocks format
 * changes and makes a new frame maximum resize live buffers.
 */
#include "AUBase.h"

#include <cmath>
#include <cstring>

#include "component_arguments.h"

// The element counts are just stored here. Making elements calls the virtual CreateElement, which
// would not reach a subclass's override during this constructor, so that waits for
// PostConstructor.
AUBase::AUBase(ComponentInstance instance, UInt32 numberInputElements, UInt32 numberOutputElements,
               UInt32 numberGroupElements, UInt32 numberPartElements)
    : ComponentBase(instance),
      mInitialInputs(numberInputElements),
      mInitialOutputs(numberOutputElements),
      mInitialGroups(numberGroupElements),
      mInitialParts(numberPartElements),
      // Our own copy, so a saved state never points into this module's memory.
      mPresentPresetName(CFObject<CFStringRef>::Created(
          CFStringCreateWithCString(kCFAllocatorDefault, "Untitled", kCFStringEncodingUTF8))) {
    // Room for 256 events is taken now, so adding up to that many later needs no allocation on the
    // audio thread.
    mScheduledEvents.reserve(kMaxScheduledEvents);
}

// PreDestructor runs DoCleanup ahead of this. Here the subclass part is already gone, and a
// virtual Cleanup would no longer reach its override.
AUBase::~AUBase() = default;

void AUBase::CreateElements() {
    if (mElementsCreated) return;
    mGlobal.Initialize(this, kAudioUnitScope_Global, 1);
    mInput.Initialize(this, kAudioUnitScope_Input, mInitialInputs);
    mOutput.Initialize(this, kAudioUnitScope_Output, mInitialOutputs);
    mGroup.Initialize(this, kAudioUnitScope_Group, mInitialGroups);
    mPart.Initialize(this, kAudioUnitScope_Part, mInitialParts);
    // Set last: if a scope throws while being filled, the flag stays false and a later call goes
    // through all five again.
    mElementsCreated = true;
}

// GetInput and GetOutput cast to these types without a check, so an override must still return an
// AUInputElement for the input scope and an AUOutputElement for the output scope.
std::unique_ptr<AUElement> AUBase::CreateElement(AudioUnitScope scope, AudioUnitElement) {
    switch (scope) {
        case kAudioUnitScope_Input: return std::make_unique<AUInputElement>(this);
        case kAudioUnitScope_Output: return std::make_unique<AUOutputElement>(this);
        default: return std::make_unique<AUElement>(this);
    }
}

AUScope& AUBase::GetScope(AudioUnitScope scope) {
    switch (scope) {
        case kAudioUnitScope_Global: return mGlobal;
        case kAudioUnitScope_Input: return mInput;
        case kAudioUnitScope_Output: return mOutput;
        case kAudioUnitScope_Group: return mGroup;
        case kAudioUnitScope_Part: return mPart;
        // The cast fixes the type thrown: the constant belongs to an enum, and a handler written
        // as catch (OSStatus) would not match an enum value.
        default: throw static_cast<OSStatus>(kAudioUnitErr_InvalidScope);
    }
}

// GetParameter and SetParameter dereference the result with no null test, so a bad scope or
// element has to leave by exception.
AUElement* AUBase::GetElement(AudioUnitScope scope, AudioUnitElement element) {
    return GetScope(scope).SafeGetElement(element);
}

AUInputElement* AUBase::GetInput(AudioUnitElement element) const {
    return static_cast<AUInputElement*>(mInput.GetIOElement(element));
}

AUOutputElement* AUBase::GetOutput(AudioUnitElement element) const {
    return static_cast<AUOutputElement*>(mOutput.GetIOElement(element));
}

// ---- lifecycle

OSStatus AUBase::DoInitialize() {
    // A second initialize without a cleanup in between succeeds and changes nothing.
    if (mInitialized) return noErr;
    OSStatus result = noErr;
    try {
        result = Initialize();
        // Buffers come after Initialize and depend on its success, so a refused setup allocates
        // none here. They are sized from mMaxFramesPerSlice as it stands at this moment.
        if (result == noErr) ReallocateBuffers();
    } catch (...) {
        // Leave nothing half made: no kernels, no buffers.
        Cleanup();
        // DoCleanup would not do in this handler: mInitialized is still false, so it would skip
        // Cleanup.
        DeallocateBuffers();
        throw;
    }
    if (result != noErr) {
        // Initialize may have failed halfway, so a subclass's Cleanup has to cope with state that
        // was only partly set up.
        Cleanup();
        return result;
    }
    mInitialized = true;
    return noErr;
}

// Runs twice in the usual life of a unit, at uninitialize and again from PreDestructor. The flag
// pairs Cleanup with a successful Initialize, while the buffers are released each time, so
// DeallocateBuffers must accept elements that hold none.
void AUBase::DoCleanup() {
    if (mInitialized) Cleanup();
    DeallocateBuffers();
    mInitialized = false;
}

OSStatus AUBase::DoReset(AudioUnitScope scope, AudioUnitElement element) { return Reset(scope, element); }

// Nothing to clear at this level; a subclass that keeps signal history overrides it.
OSStatus AUBase::Reset(AudioUnitScope, AudioUnitElement) { return noErr; }

// mMaxFramesPerSlice must hold its new value before this is called. An allocation that throws
// midway leaves earlier elements resized and later ones not, which is why DoInitialize and
// DispatchSetProperty catch and put things right.
void AUBase::ReallocateBuffers() {
    for (UInt32 i = 0; i < mInput.GetNumberOfElements(); ++i) GetInput(i)->AllocateBuffer(mMaxFramesPerSlice);
    for (UInt32 i = 0; i < mOutput.GetNumberOfElements(); ++i) GetOutput(i)->AllocateBuffer(mMaxFramesPerSlice);
}

void AUBase::DeallocateBuffers() {
    for (UInt32 i = 0; i < mInput.GetNumberOfElements(); ++i) GetInput(i)->DeallocateBuffer();
    for (UInt32 i = 0; i < mOutput.GetNumberOfElements(); ++i) GetOutput(i)->DeallocateBuffer();
}

// ---- formats

bool AUBase::ValidFormat(AudioUnitScope, AudioUnitElement, const AudioStreamBasicDescription& format) {
    // Both required bits must be set, hence the comparison with the whole mask, while one refused
    // bit is enough to reject. As samples are non-interleaved, the byte sizes describe one
    // channel: stereo at 48000 Hz passes with mChannelsPerFrame 2 and mBytesPerFrame 4, and fails
    // with mBytesPerFrame 8.
    const AudioFormatFlags required = kAudioFormatFlagIsFloat | kAudioFormatFlagIsNonInterleaved;
    const AudioFormatFlags refused = kAudioFormatFlagIsBigEndian | kAudioFormatFlagIsSignedInteger;
    // A rate of zero, below zero or not finite would make every time in
    // seconds meaningless; no host sends one on purpose.
    return format.mFormatID == kAudioFormatLinearPCM && (format.mFormatFlags & required) == required &&
           (format.mFormatFlags & refused) == 0 && format.mBitsPerChannel == 32 &&
           format.mBytesPerFrame == sizeof(Float32) && format.mBytesPerPacket == sizeof(Float32) &&
           format.mFramesPerPacket == 1 && format.mChannelsPerFrame >= 1 && std::isfinite(format.mSampleRate) &&
           format.mSampleRate > 0.0;
}

// DispatchSetProperty calls this once the format has passed ValidFormat and the unit is known to
// be uninitialized. No buffer is resized here, because the next DoInitialize does that.
OSStatus AUBase::ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                    const AudioStreamBasicDescription&, const AudioStreamBasicDescription& format) {
    GetScope(scope).GetIOElement(element)->SetStreamFormat(format);
    return noErr;
}

// Zero makes DispatchGetPropertyInfo report the property as unsupported. An override must accept a
// null pointer, because that call asks for the count alone.
UInt32 AUBase::SupportedNumChannels(const AUChannelInfo**) { return 0; }

// ---- parameters

OSStatus AUBase::GetParameterInfo(AudioUnitScope, AudioUnitParameterID, AudioUnitParameterInfo&) {
    return kAudioUnitErr_InvalidParameter;
}

// The array pointer is null when the size query just wants to learn whether the parameter has
// value names, so an override must test it before writing.
OSStatus AUBase::GetParameterValueStrings(AudioUnitScope, AudioUnitParameterID, CFArrayRef*) {
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue& outValue) {
    outValue = GetElement(scope, element)->GetParameter(id);
    return noErr;
}

// The frame offset is not used: the value goes straight to the element. Changes meant for a given
// frame of a block go through ScheduleParameter.
OSStatus AUBase::SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue value, UInt32) {
    GetElement(scope, element)->SetParameter(id, value);
    return noErr;
}

// ---- properties

namespace {

// noErr is zero, so callers can assign the result inside an if and return whatever is not zero.
OSStatus requireScope(AudioUnitScope scope, AudioUnitScope expected) {
    return scope == expected ? OSStatus{noErr} : OSStatus{kAudioUnitErr_InvalidScope};
}

OSStatus requireIOScope(AudioUnitScope scope) {
    return scope == kAudioUnitScope_Input || scope == kAudioUnitScope_Output ? OSStatus{noErr} : OSStatus{kAudioUnitErr_InvalidScope};
}

// Copying bytes instead of assigning through a cast pointer means outData needs no particular
// alignment.
template <typename T>
void store(void* outData, const T& value) {
    std::memcpy(outData, &value, sizeof value);
}

template <typename T>
T load(const void* inData) {
    T value;
    std::memcpy(&value, inData, sizeof value);
    return value;
}

// Where an input takes its audio from (a connection or a render callback);
// no data clears it.
template <typename Source>
OSStatus setInputSource(AUInputElement& input, void (AUInputElement::*set)(const Source&), const void* inData,
                        UInt32 inDataSize) {
    // A default-made Source lets disconnecting use the same setter as connecting.
    if (inData == nullptr) {
        (input.*set)(Source{});
        return noErr;
    }
    // A longer block is accepted and its tail ignored; a shorter one would make load read past the
    // end.
    if (inDataSize < sizeof(Source)) return kAudioUnitErr_InvalidPropertyValue;
    (input.*set)(load<Source>(inData));
    return noErr;
}

}  // namespace

// A subclass that adds a readable property must override this as well as GetProperty, because the
// get selector asks for the size first and stops if that fails.
OSStatus AUBase::GetPropertyInfo(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, UInt32&, Boolean&) {
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::GetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*) {
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::SetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, const void*, UInt32) {
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::DispatchGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                         UInt32& outDataSize, Boolean& outWritable) {
    OSStatus result = noErr;
    // Read-only unless a case says otherwise, so cases that set just a size need no line for it.
    outWritable = false;
    // A property of the global scope with a fixed size.
    const auto global = [&](UInt32 size, bool writable) -> OSStatus {
        if (const OSStatus scopeResult = requireScope(scope, kAudioUnitScope_Global)) return scopeResult;
        outDataSize = size;
        outWritable = writable;
        return noErr;
    };
    switch (id) {
        case kAudioUnitProperty_ClassInfo:
            return global(sizeof(CFPropertyListRef), true);
        case kAudioUnitProperty_MakeConnection:
        case kAudioUnitProperty_SetRenderCallback:
            if ((result = requireScope(scope, kAudioUnitScope_Input))) return result;
            // Looked up for its check alone; DispatchGetProperty later uses the same element
            // without testing it.
            GetInput(element);
            outDataSize = id == kAudioUnitProperty_MakeConnection ? sizeof(AudioUnitConnection)
                                                                  : sizeof(AURenderCallbackStruct);
            outWritable = true;
            return noErr;
        case kAudioUnitProperty_SampleRate:
        case kAudioUnitProperty_StreamFormat:
            if ((result = requireIOScope(scope))) return result;
            GetScope(scope).GetIOElement(element);
            outDataSize = id == kAudioUnitProperty_SampleRate ? sizeof(Float64) : sizeof(AudioStreamBasicDescription);
            // Mirrors DispatchSetProperty, which refuses a changed format while the unit is
            // initialized.
            outWritable = !IsInitialized();
            return noErr;
        case kAudioUnitProperty_ParameterList: {
            // Element 0 stands for the whole scope, so the scope's elements are expected to share
            // one parameter list. Three parameters give 3 * 4 = 12 bytes; a scope without elements
            // gives 0.
            const AUElement* first = GetScope(scope).GetElement(0);
            outDataSize = (first ? first->GetNumberOfParameters() : 0) * sizeof(AudioUnitParameterID);
            return noErr;
        }
        case kAudioUnitProperty_ParameterInfo:
            // Called so that an unknown scope throws; the returned scope is not needed.
            GetScope(scope);
            outDataSize = sizeof(AudioUnitParameterInfo);
            return noErr;
        case kAudioUnitProperty_ElementCount:
            GetScope(scope);
            outDataSize = sizeof(UInt32);
            return noErr;
        case kAudioUnitProperty_Latency:
            return global(sizeof(Float64), false);
        case kAudioUnitProperty_TailTime:
            // A unit without tail support does not have this property at all, which a host can
            // tell apart from a tail of zero seconds.
            if (!SupportsTail()) return kAudioUnitErr_InvalidProperty;
            return global(sizeof(Float64), false);
        case kAudioUnitProperty_SupportedNumChannels: {
            if ((result = requireScope(scope, kAudioUnitScope_Global))) return result;
            const UInt32 count = SupportedNumChannels(nullptr);
            if (count == 0) return kAudioUnitErr_InvalidProperty;
            // AUChannelInfo holds two 16-bit numbers, so two configurations give 2 * 4 = 8 bytes.
            outDataSize = count * sizeof(AUChannelInfo);
            return noErr;
        }
        case kAudioUnitProperty_MaximumFramesPerSlice:
            return global(sizeof(UInt32), true);
        case kAudioUnitProperty_ParameterValueStrings:
            // The element argument carries the parameter ID for this property, as it does for
            // ParameterInfo.
            if ((result = GetParameterValueStrings(scope, element, nullptr))) return result;
            outDataSize = sizeof(CFArrayRef);
            return noErr;
        case kAudioUnitProperty_PresentPreset:
            return global(sizeof(AUPreset), true);
        default:
            return GetPropertyInfo(id, scope, element, outDataSize, outWritable);
    }
}

// Expects DispatchGetPropertyInfo to have succeeded with the same arguments: ClassInfo, for one,
// ignores the scope here. The casts to typed pointers also need outData to be aligned, which the
// get selector's scratch copy provides.
OSStatus AUBase::DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     void* outData) {
    switch (id) {
        case kAudioUnitProperty_ClassInfo:
            return SaveState(static_cast<CFPropertyListRef*>(outData));
        case kAudioUnitProperty_MakeConnection:
            store(outData, GetInput(element)->GetConnection());
            return noErr;
        case kAudioUnitProperty_SetRenderCallback:
            return kAudioUnitErr_InvalidProperty;  // write-only
        case kAudioUnitProperty_SampleRate:
            store(outData, GetScope(scope).GetIOElement(element)->GetStreamFormat().mSampleRate);
            return noErr;
        case kAudioUnitProperty_StreamFormat:
            store(outData, GetScope(scope).GetIOElement(element)->GetStreamFormat());
            return noErr;
        case kAudioUnitProperty_ParameterList: {
            const AUElement* first = GetScope(scope).GetElement(0);
            const UInt32 count = first ? first->GetNumberOfParameters() : 0;
            // Parameter IDs are the indices themselves, so a count of 3 writes 0, 1 and 2 at byte
            // offsets 0, 4 and 8.
            for (AudioUnitParameterID i = 0; i < count; ++i)
                std::memcpy(static_cast<unsigned char*>(outData) + i * sizeof i, &i, sizeof i);
            return noErr;
        }
        case kAudioUnitProperty_ParameterInfo:
            return GetParameterInfo(scope, element, *static_cast<AudioUnitParameterInfo*>(outData));
        case kAudioUnitProperty_ElementCount:
            store(outData, GetScope(scope).GetNumberOfElements());
            return noErr;
        case kAudioUnitProperty_Latency:
            store(outData, GetLatency());
            return noErr;
        case kAudioUnitProperty_TailTime:
            store(outData, GetTailTime());
            return noErr;
        case kAudioUnitProperty_SupportedNumChannels: {
            const AUChannelInfo* table = nullptr;
            const UInt32 count = SupportedNumChannels(&table);
            // This count must equal the one given for the null query, or the copy would not fit
            // the size already reported.
            if (count > 0 && table) std::memcpy(outData, table, count * sizeof(AUChannelInfo));
            return noErr;
        }
        case kAudioUnitProperty_MaximumFramesPerSlice:
            store(outData, mMaxFramesPerSlice);
            return noErr;
        case kAudioUnitProperty_ParameterValueStrings:
            return GetParameterValueStrings(scope, element, static_cast<CFArrayRef*>(outData));
        case kAudioUnitProperty_PresentPreset: {
            AUPreset preset{};
            const OSStatus result = GetPresentPreset(preset);
            if (result == noErr) store(outData, preset);
            return result;
        }
        default:
            return GetProperty(id, scope, element, outData);
    }
}

OSStatus AUBase::DispatchSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     const void* inData, UInt32 inDataSize) {
    OSStatus result = noErr;
    // Covers null data and a short block in one test; extra bytes are let through and ignored.
    auto needs = [&](std::size_t size) { return inData != nullptr && inDataSize >= size; };
    switch (id) {
        case kAudioUnitProperty_ClassInfo:
            if ((result = requireScope(scope, kAudioUnitScope_Global))) return result;
            if (!needs(sizeof(CFPropertyListRef))) return kAudioUnitErr_InvalidPropertyValue;
            return RestoreState(load<CFPropertyListRef>(inData));
        case kAudioUnitProperty_MakeConnection:
        case kAudioUnitProperty_SetRenderCallback: {
            if ((result = requireScope(scope, kAudioUnitScope_Input))) return result;
            AUInputElement& input = *GetInput(element);
            // Null data is a valid request to clear the source, so the needs test is not applied
            // to these two.
            if (id == kAudioUnitProperty_MakeConnection)
                return setInputSource(input, &AUInputElement::SetConnection, inData, inDataSize);
            return setInputSource(input, &AUInputElement::SetInputCallback, inData, inDataSize);
        }
        case kAudioUnitProperty_SampleRate:
        case kAudioUnitProperty_StreamFormat: {
            if ((result = requireIOScope(scope))) return result;
            AUIOElement* io = GetScope(scope).GetIOElement(element);
            // Starting from the current format lets a bare sample rate take the same path as a
            // full description: setting 48000 on a 44100 Hz stereo element changes mSampleRate and
            // keeps both channels.
            AudioStreamBasicDescription format = io->GetStreamFormat();
            if (id == kAudioUnitProperty_SampleRate) {
                if (!needs(sizeof(Float64))) return kAudioUnitErr_InvalidPropertyValue;
                format.mSampleRate = load<Float64>(inData);
            } else {
                if (!needs(sizeof(AudioStreamBasicDescription))) return kAudioUnitErr_InvalidPropertyValue;
                format = load<AudioStreamBasicDescription>(inData);
            }
            // The order of these checks matters. An unsupported format is refused in either state,
            // the format already in use succeeds even while initialized, and a real change is then
            // turned away.
            if (!ValidFormat(scope, element, format)) return kAudioUnitErr_FormatNotSupported;
            const AudioStreamBasicDescription previous = io->GetStreamFormat();
            if (std::memcmp(&previous, &format, sizeof format) == 0) return noErr;
            if (IsInitialized()) return kAudioUnitErr_PropertyNotWritable;
            return ChangeStreamFormat(scope, element, previous, format);
        }
        case kAudioUnitProperty_MaximumFramesPerSlice: {
            if ((result = requireScope(scope, kAudioUnitScope_Global))) return result;
            if (!needs(sizeof(UInt32))) return kAudioUnitErr_InvalidPropertyValue;
            const UInt32 previous = mMaxFramesPerSlice;
            // Stored first, since ReallocateBuffers reads the member. While uninitialized there is
            // nothing to resize, and DoInitialize will use the new value.
            mMaxFramesPerSlice = load<UInt32>(inData);
            if (IsInitialized()) {
                try {
                    ReallocateBuffers();
                } catch (...) {
                    // The old value goes back before the buffers are sized again, as some may
                    // already have been resized when the exception came.
                    mMaxFramesPerSlice = previous;
                    ReallocateBuffers();
                    throw;
                }
            }
            return noErr;
        }
        case kAudioUnitProperty_PresentPreset:
            if ((result = requireScope(scope, kAudioUnitScope_Global))) return result;
            if (!needs(sizeof(AUPreset))) return kAudioUnitErr_InvalidPropertyValue;
            return SetPresentPreset(load<AUPreset>(inData));
        // Listed so that they are refused as read-only instead of reaching SetProperty, whose base
        // version would call them unknown.
        case kAudioUnitProperty_ParameterList:
        case kAudioUnitProperty_ParameterInfo:
        case kAudioUnitProperty_ElementCount:
        case kAudioUnitProperty_Latency:
        case kAudioUnitProperty_TailTime:
        case kAudioUnitProperty_SupportedNumChannels:
        case kAudioUnitProperty_ParameterValueStrings:
            return kAudioUnitErr_PropertyNotWritable;
        default:
            return SetProperty(id, scope, element, inData, inDataSize);
    }
}

OSStatus AUBase::GetPresentPreset(AUPreset& preset) const {
    preset.presetNumber = mPresentPresetNumber;
    preset.presetName = mPresentPresetName.get();
    if (preset.presetName) CFRetain(preset.presetName);  // the host releases it
    return noErr;
}

// The null test has to come before CFGetTypeID, which needs a real object. Number -1 with a
// CFString name passes; number 0 is refused with any name.
OSStatus AUBase::SetPresentPreset(const AUPreset& preset) {
    // No factory presets: only a user preset (negative number) with a name.
    if (preset.presetNumber >= 0 || preset.presetName == nullptr ||
        CFGetTypeID(preset.presetName) != CFStringGetTypeID())
        return kAudioUnitErr_InvalidPropertyValue;
    // Changed after all the checks, so a refused preset leaves the current name and number as they
    // were.
    mPresentPresetName = CFObject<CFStringRef>::Retained(preset.presetName);
    mPresentPresetNumber = preset.presetNumber;
    return noErr;
}
