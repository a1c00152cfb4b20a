// formats: the stream formats a host may offer. Non-interleaved 32-bit
// float at any rate and channel count is accepted; interleaved, integer and
// 64-bit float formats are refused; unequal channel counts fail the
// initialization; no format changes while initialized.
#include <cstdio>
#include <string>
#include <vector>

#include "cases.h"
#include "driven_unit.h"

namespace auhost::check {

namespace {

// Pairs each stream format with whether the unit should take it, and asks for it in two
// situations. Before initialization every offer goes to both scopes of a new unit; afterwards the
// acceptable ones go to a running unit, which must refuse them for another reason. Between the
// two, a unit with unequal channel counts must fail to initialize. All answers pass through one
// lambda that compares exact status codes, so a refusal with the wrong code fails too.
struct Offer {
    const char* what;
    AudioStreamBasicDescription format;
    bool accepted;
};

std::vector<Offer> offers() {
    std::vector<Offer> list = {
        {"stereo 44100", canonicalFormat(44100, 2), true},
        {"stereo 96000", canonicalFormat(96000, 2), true},
        {"mono 48000", canonicalFormat(48000, 1), true},
        {"six channels", canonicalFormat(48000, 6), true},
    };
    // Each refused format starts as a valid one and changes only the fields that define its kind,
    // keeping the sizes consistent, so the unit has no other reason to refuse it.
    AudioStreamBasicDescription interleaved = canonicalFormat(44100, 2);
    // Replaces the whole flag set, which drops the non-interleaved flag. A frame then holds both
    // channels: 2 * 4 = 8 bytes.
    interleaved.mFormatFlags = kAudioFormatFlagsNativeFloatPacked;
    interleaved.mBytesPerFrame = interleaved.mBytesPerPacket = 8;
    list.push_back({"interleaved float", interleaved, false});
    AudioStreamBasicDescription integer = canonicalFormat(44100, 2);
    integer.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    integer.mBitsPerChannel = 16;
    // In a non-interleaved format the byte counts describe one channel, so a 16-bit sample makes 2
    // bytes per frame whatever the channel count.
    integer.mBytesPerFrame = integer.mBytesPerPacket = 2;
    list.push_back({"16-bit integer", integer, false});
    AudioStreamBasicDescription wide = canonicalFormat(44100, 2);
    // The flags still say float and non-interleaved; only the sample width tells this offer from
    // an accepted one.
    wide.mBitsPerChannel = 64;
    wide.mBytesPerFrame = wide.mBytesPerPacket = 8;
    list.push_back({"64-bit float", wide, false});
    return list;
}

CaseResult runFormats(CheckContext& context) {
    std::string wrong;
    int asked = 0;
    // Counts every answer but keeps only the first mismatch. A complete run asks 22 times: 14
    // offers by scope, 2 for unequal channels, 1 initialize, 3 changes while initialized, 1 read
    // back and 1 render.
    auto expect = [&](const std::string& what, OSStatus result, OSStatus wanted) {
        ++asked;
        if (result != wanted && wrong.empty()) {
            wrong = what + " answered " + std::to_string(result) + ", not " + std::to_string(wanted);
        }
    };
    for (const Offer& offer : offers()) {
        for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
            // A new unit for each question, so a format accepted earlier cannot influence the next
            // answer.
            DrivenUnit driven(*context.component);
            const OSStatus result =
                driven.unit().setProperty(kAudioUnitProperty_StreamFormat, scope, 0, offer.format);
            // Both arms are turned into OSStatus so that the conditional has one plain type to
            // pass on.
            expect(std::string(offer.what) + (scope == kAudioUnitScope_Input ? " on input" : " on output"), result,
                   offer.accepted ? OSStatus{noErr} : OSStatus{kAudioUnitErr_FormatNotSupported});
        }
    }
    {
        DrivenUnit driven(*context.component);
        // Setting the formats must succeed, since each side is valid alone; the mismatch is only
        // to be refused when initialize sees both.
        expect("1 in, 2 out formats", driven.unit().setFormats(44100, 1, 2), noErr);
        expect("initialize with 1 in, 2 out", driven.unit().initialize(), kAudioUnitErr_FormatNotSupported);
    }
    DrivenUnit driven(*context.component);
    expect("initialize", driven.start(512), noErr);
    for (const Offer& offer : offers()) {
        if (!offer.accepted) continue;
        // This is the format the unit is expected to run with already, so offering it asks for no
        // change and says nothing about the refusal. Three offers remain.
        if (offer.format.mChannelsPerFrame == 2 && offer.format.mSampleRate == 44100) continue;  // no change
        expect(std::string(offer.what) + " while initialized",
               driven.unit().setProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, offer.format),
               kAudioUnitErr_PropertyNotWritable);
    }
    // A refusal code alone does not show that the format was left alone, so it is read back; the
    // render after it shows that the unit still works.
    AudioStreamBasicDescription now{};
    expect("format read back", driven.unit().getProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, now),
           noErr);
    const bool unchanged = now.mSampleRate == 44100 && now.mChannelsPerFrame == 2;
    if (!unchanged && wrong.empty()) wrong = "the output format changed while initialized";
    expect("render after the refusals", driven.render(512), noErr);
    char figures[400];
    std::snprintf(figures, sizeof figures, "%d answers on %zu offers, initialized changes and unequal channels%s%s",
                  asked, offers().size(), wrong.empty() ? ", all as expected" : "; wrong: ", wrong.c_str());
    return passIf(wrong.empty() && unchanged, figures);
}

}  // namespace

const CheckCase kFormatsCase{
    "formats", "float non-interleaved accepted at any rate and count, others refused, no change while initialized",
    runFormats};

}  // namespace auhost::check
