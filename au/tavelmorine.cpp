#include "tavelmorine.h"

#include "core/channel_extended_dither.h"
#include "denormal_modes.h"
#include "effect_info.h"
#include "au_product_checks.h"
#include "core/channel_saturator.h"
#include "core/noise.h"

namespace {

namespace product = tavelmorine::info;

constexpr AudioUnitParameterID kParameterAsym = product::kParameterAsym;
constexpr const product::ParameterInfo& kAsym = product::kParameters[kParameterAsym];
// Static and never released: the host gets it without the release flag.
const CFStringRef kParameterAName = CFSTR(TAVELMORINE_PARAMETER_ASYM_NAME);

}  // namespace

Tavelmorine::Tavelmorine(ComponentInstance instance) : AUEffectBase(instance, true) {
    CreateElements();
    Globals()->UseIndexedParameters(1);
    AUEffectBase::SetParameter(kParameterAsym, kAsym.defaultValue);
}

OSStatus Tavelmorine::Version() { return static_cast<OSStatus>(product::au::kComponentVersion); }

OSStatus Tavelmorine::Initialize() {
    const OSStatus result = AUEffectBase::Initialize();
    if (result == noErr) Reset(kAudioUnitScope_Global, 0);
    return result;
}

OSStatus Tavelmorine::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                      UInt32& outDataSize, Boolean& outWritable) {
    return AUEffectBase::GetPropertyInfo(id, scope, element, outDataSize, outWritable);
}

OSStatus Tavelmorine::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                  void* outData) {
    return AUEffectBase::GetProperty(id, scope, element, outData);
}

OSStatus Tavelmorine::GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info) {
    // Hosts read the flags even from a refusal.
    info.flags = kAudioUnitParameterFlag_IsWritable | kAudioUnitParameterFlag_IsReadable;
    if (scope != kAudioUnitScope_Global || id != kParameterAsym) return kAudioUnitErr_InvalidParameter;
    info.cfNameString = kParameterAName;
    info.flags |= kAudioUnitParameterFlag_HasCFNameString;
    CFStringGetCString(kParameterAName, info.name, sizeof(info.name), kCFStringEncodingUTF8);
    info.unit = kAudioUnitParameterUnit_Generic;
    info.minValue = kAsym.minValue;
    info.maxValue = kAsym.maxValue;
    info.defaultValue = kAsym.defaultValue;
    return noErr;
}

OSStatus Tavelmorine::GetParameterValueStrings(AudioUnitScope, AudioUnitParameterID, CFArrayRef*) {
    return kAudioUnitErr_InvalidProperty;  // a continuous value, no named steps
}

Float64 Tavelmorine::GetLatency() { return (1.0 / GetSampleRate()) * 0.0; }

Float64 Tavelmorine::GetTailTime() { return (1.0 / GetSampleRate()) * 0.0; }

OSStatus Tavelmorine::Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& timeStamp,
                             UInt32 frames) {
    // The kernels' arithmetic treats subnormal operands and results as zero,
    // as the Audio Unit form of the effect is defined; the host's own modes
    // come back when the render returns.
    const DenormalModes denormalModes;
    return AUEffectBase::Render(ioActionFlags, timeStamp, frames);
}

AUKernelBase* Tavelmorine::NewKernel() { return new TavelmorineKernel(this); }

void Tavelmorine::TavelmorineKernel::Reset() {
    for (double& value : mState.history) value = 0.0;
    tavelmorine::seedNoise(mState);
}

void Tavelmorine::TavelmorineKernel::Process(const Float32* source, Float32* destination, UInt32 frames,
                                             UInt32 channelCount, bool&) {
    // "Asym" is read once per call, so a change lands on a block boundary.
    const double drive = tavelmorine::driveFromAsym(mAudioUnit->GetParameter(kParameterAsym));
    tavelmorine::processChannelExtendedDither(source, destination, frames, channelCount, drive, mState);
}
