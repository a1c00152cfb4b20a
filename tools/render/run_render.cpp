/*
 * Carries a render request from command words to a finished file and an exit status. Input,
 * automation, output target and format are checked first, then the effect is made, and only then
 * does audio stream into a staged file that is committed at the end. Failures travel as exceptions
 * up to one place that prints them, while notes and the closing summary share one message stream.
 */
#include "run_render.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "audio_file_error.h"
#include "audio_reader.h"
#include "audio_writer.h"
#include "automation.h"
#include "file_checks.h"
#include "interrupt_guard.h"
#include "progress_bar.h"
#include "render_arguments.h"
#include "render_error.h"
#include "staged_output.h"

namespace tavelmorine::render {
namespace {

using audio_file::SampleEncoding;

// Converts a linear peak, where 1.0 is full scale: 1.0 gives 0.0 dBFS and 0.5 gives -6.0 dBFS.
// Zero is handled apart because its logarithm is not finite.
std::string decibels(double peak) {
    if (peak <= 0.0) return "-inf dBFS";
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << 20.0 * std::log10(peak) << " dBFS";
    return text.str();
}

}  // namespace

// The order of the steps matters: stream, close the writer, collect its statistics, commit. An
// exception before the commit unwinds through the staged output's destructor, which drops the
// unfinished file.
RenderedFile renderToFile(AudioReader& reader, const OutputTarget& target, const std::string& outputPath,
                          const audio_file::AudioFormat& format, StereoProcessor& processor,
                          const RenderSettings& settings) {
    // Too long for WAV's 32-bit sizes: RF64, decided before the first byte.
    const audio_file::AudioFormat written = audio_file::formatForLength(format, reader.info().frames, 2);
    // Declared before the writer, so it is destroyed after it and the descriptor stays open for as
    // long as the writer exists.
    StagedOutput staged(target.path, target.existingMode);
    AudioWriter writer(staged.fd(), outputPath, written, reader.info().sampleRate);
    InterruptGuard interrupts;
    ProgressBar progress("rendering " + reader.path(), reader.info().frames, ProgressBar::stderrIsTerminal());
    RenderHooks hooks;
    // Both hooks hold references to locals of this function, so they must not be kept beyond the
    // renderStream call.
    hooks.progress = [&progress](std::int64_t done) { progress.update(done); };
    hooks.cancelled = [&interrupts] { return interrupts.interrupted(); };

    RenderedFile rendered;
    rendered.frames = renderStream(reader, writer, processor, settings, hooks);
    progress.finish();
    // Closing comes before the commit, so that a failure to finish the file is thrown while OUT is
    // still untouched.
    writer.close();
    rendered.peak = writer.peak();
    rendered.samplesBeyondFullScale = writer.samplesBeyondFullScale();
    rendered.notANumber = writer.notANumber();
    staged.commit();
    return rendered;
}

// The target is checked while the arguments are evaluated, so a refusal comes before the other
// form creates its staged file. The false means that nothing is forced.
RenderedFile renderToFile(AudioReader& reader, const std::string& outputPath, const audio_file::AudioFormat& format,
                          StereoProcessor& processor, const RenderSettings& settings) {
    return renderToFile(reader, checkOutputTarget(outputPath, false), outputPath, format, processor, settings);
}

// The order runs from cheap checks to costly work: a bad path or format is reported before the
// effect is made, and an unsuitable effect before any output is created.
RenderSummary render(const RenderRequest& request, const ProcessorFactory& makeProcessor, std::ostream& messages) {
    // Everything that can be checked is checked before a byte is written.
    requireRegularFile(request.inputPath, "audio file");
    AudioReader reader(request.inputPath);
    // Lives until the function returns, because the settings below only point to it.
    std::optional<AsymAutomation> automation;
    if (!request.automationPath.empty()) automation = loadAutomation(request.automationPath);

    std::vector<std::string> inputs = {request.inputPath, request.pluginPath};
    if (!request.automationPath.empty()) inputs.push_back(request.automationPath);
    // The plug-in and automation files count as inputs too. The force option is not passed here,
    // so it has no say in this check.
    refuseOverwritingInputs(request.outputPath, inputs);
    const OutputTarget target = checkOutputTarget(request.outputPath, request.force);

    RenderSummary summary;
    summary.format = resolveOutputFormat(request.format, request.outputPath);
    summary.sampleRate = reader.info().sampleRate;
    // renderToFile makes the same decision for the length; repeating it here lets the format
    // check, the notes and the summary line speak of the container really written. A format that
    // is RF64 already gets no note.
    if (audio_file::formatForLength(summary.format, reader.info().frames, 2).container ==
        audio_file::Container::rf64 && summary.format.container != audio_file::Container::rf64) {
        summary.format.container = audio_file::Container::rf64;
        summary.format.description = audio_file::describe(summary.format);
        summary.format.notes.push_back("OUT holds more than 4 GiB of samples, more than a WAV file's sizes count, "
                                       "so it is written as RF64 (WAV with 64-bit sizes); --format w64 gives W64");
    }
    audio_file::requireWritableFormat(summary.format, request.outputPath, summary.sampleRate);
    summary.inputChannels = reader.info().channels;

    std::unique_ptr<StereoProcessor> processor = makeProcessor(request);
    if (!processor) throw RenderError(request.pluginPath + ": could not create the effect");
    // Asked before streaming, since the 64-bit path calls processDouble for every block.
    if (request.precision == Precision::float64 && !processor->canProcessDouble()) {
        throw RenderError(request.pluginPath + ": processes 32-bit samples only; leave out --precision 64");
    }

    // Held back until the checks have passed, so a request refused by them prints its error
    // without notes.
    for (const std::string& note : summary.format.notes) messages << "note: " << note << "\n";
    if (!request.asym && !automation) {
        messages << "note: no --asym given, so the effect's default Asym applies (0.5 passes audio unchanged)\n";
    }
    // Only 32-bit float output gets this note; a 64-bit render into another encoding passes
    // silently.
    if (request.precision == Precision::float64 && summary.format.encoding == SampleEncoding::float32) {
        messages << "note: the 64-bit path adds no dither; its results are rounded to 32-bit float for OUT "
                    "(--bits double keeps them whole)\n";
    }

    // The list of block-numbered changes stays empty here: a request sets Asym only by a fixed
    // value, by automation or by both.
    RenderSettings settings;
    settings.blockFrames = request.blockFrames;
    settings.precision = request.precision;
    settings.asym = request.asym;
    settings.automation = automation ? &*automation : nullptr;

    const RenderedFile rendered = renderToFile(reader, target, request.outputPath, summary.format, *processor, settings);
    summary.frames = rendered.frames;
    summary.peak = rendered.peak;
    // Decides the wording below: integer samples cannot hold values beyond full scale, float
    // samples can.
    const bool integerOutput = summary.format.encoding == SampleEncoding::pcm16 ||
                               summary.format.encoding == SampleEncoding::pcm24 ||
                               summary.format.encoding == SampleEncoding::pcm32;
    if (rendered.samplesBeyondFullScale > 0) {
        messages << "note: " << rendered.samplesBeyondFullScale << " samples lie beyond full scale (peak "
                 << decibels(summary.peak) << ")"
                 << (integerOutput ? " and were clipped in OUT" : "; the float file keeps them") << "\n";
    }
    if (rendered.notANumber > 0) {
        messages << "warning: the effect gave " << rendered.notANumber
                 << " samples that are not a number (NaN); OUT holds them as 0 (silence)\n";
    }
    return summary;
}

// Turns the outcome into text and a status: 0 after the summary line, 1 after an error line.
// Exceptions of other types pass through to the caller.
int runRender(const RenderRequest& request, const ProcessorFactory& makeProcessor, std::string_view program,
              std::ostream& messages) {
    try {
        const RenderSummary summary = render(request, makeProcessor, messages);
        messages << "wrote " << request.outputPath << ": " << summary.frames << " frames at " << summary.sampleRate
                 << " Hz, stereo" << (summary.inputChannels == 1 ? " (from mono)" : "") << ", "
                 << summary.format.description << ", peak " << decibels(summary.peak) << "\n";
        return 0;
    } catch (const RenderError& error) {
        messages << program << ": error: " << error.what() << "\n";
    } catch (const std::bad_alloc&) {
        messages << program << ": error: out of memory\n";
    }
    return 1;
}

// Parsing happens before runRender's try block, so a usage error reaches the caller and is not
// printed here. Messages go to standard error, which leaves standard output unused.
int renderCommand(std::span<const std::string> words, const ProcessorFactory& makeProcessor, std::string_view program) {
    return runRender(parseRenderArguments(words), makeProcessor, program, std::cerr);
}

}  // namespace tavelmorine::render
