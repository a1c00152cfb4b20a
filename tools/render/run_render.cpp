#include "run_render.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>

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

std::string decibels(double peak) {
    if (peak <= 0.0) return "-inf dBFS";
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << 20.0 * std::log10(peak) << " dBFS";
    return text.str();
}

}  // namespace

RenderSummary render(const RenderRequest& request, const ProcessorFactory& makeProcessor, std::ostream& messages) {
    // Everything that can be checked is checked before a byte is written.
    AudioReader reader(request.inputPath);
    std::optional<AsymAutomation> automation;
    if (!request.automationPath.empty()) automation = loadAutomation(request.automationPath);

    std::vector<std::string> inputs = {request.inputPath, request.pluginPath};
    if (!request.automationPath.empty()) inputs.push_back(request.automationPath);
    refuseOverwritingInputs(request.outputPath, inputs);

    RenderSummary summary;
    summary.format = resolveOutputFormat(request.format, request.outputPath);
    summary.sampleRate = reader.info().sampleRate;
    requireWritableFormat(summary.format, request.outputPath, summary.sampleRate);
    summary.inputChannels = reader.info().channels;

    std::unique_ptr<StereoProcessor> processor = makeProcessor(request);
    if (!processor) throw RenderError(request.pluginPath + ": could not create the effect");
    if (request.precision == Precision::float64 && !processor->canProcessDouble()) {
        throw RenderError(request.pluginPath + ": processes 32-bit samples only; leave out --precision 64");
    }

    for (const std::string& note : summary.format.notes) messages << "note: " << note << "\n";
    if (!request.asym && !automation) {
        messages << "note: no --asym given, so the effect's default Asym applies (0.5 passes audio unchanged)\n";
    }
    if (request.precision == Precision::float64 && summary.format.encoding == SampleEncoding::float32) {
        messages << "note: the 64-bit path adds no dither; its results are rounded to 32-bit float for OUT "
                    "(--bits double keeps them whole)\n";
    }

    RenderSettings settings;
    settings.blockFrames = request.blockFrames;
    settings.precision = request.precision;
    settings.asym = request.asym;
    settings.automation = automation ? &*automation : nullptr;

    StagedOutput staged(request.outputPath);
    AudioWriter writer(staged.fd(), request.outputPath, summary.format, summary.sampleRate);
    InterruptGuard interrupts;
    ProgressBar progress("rendering " + request.inputPath, reader.info().frames, ProgressBar::stderrIsTerminal());
    RenderHooks hooks;
    hooks.progress = [&progress](std::int64_t done) { progress.update(done); };
    hooks.cancelled = [&interrupts] { return interrupts.interrupted(); };

    summary.frames = renderStream(reader, writer, *processor, settings, hooks);
    progress.finish();
    writer.close();
    summary.peak = writer.peak();
    const bool integerOutput = summary.format.encoding == SampleEncoding::pcm16 ||
                               summary.format.encoding == SampleEncoding::pcm24 ||
                               summary.format.encoding == SampleEncoding::pcm32;
    if (writer.samplesBeyondFullScale() > 0) {
        messages << "note: " << writer.samplesBeyondFullScale() << " samples lie beyond full scale (peak "
                 << decibels(summary.peak) << ")"
                 << (integerOutput ? " and were clipped in OUT" : "; the float file keeps them") << "\n";
    }
    staged.commit();
    return summary;
}

int runRender(const RenderRequest& request, const ProcessorFactory& makeProcessor, const std::string& program,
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

int renderCommand(const std::vector<std::string>& words, const ProcessorFactory& makeProcessor,
                  const std::string& program) {
    if (wantsRenderHelp(words)) {
        std::cout << renderUsage(program);
        return 0;
    }
    RenderRequest request;
    try {
        request = parseRenderArguments(words);
    } catch (const UsageError& error) {
        std::cerr << program << " render: " << error.what() << "\n"
                  << "run '" << program << " render --help' for the options\n";
        return 2;
    }
    return runRender(request, makeProcessor, program, std::cerr);
}

}  // namespace tavelmorine::render
