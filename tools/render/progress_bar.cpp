/*
 * Shows progress by rewriting a single stderr line at a limited rate. update decides from the
 * clock whether a draw is due, draw prints the bar, and finish erases it if one was drawn. The
 * destructor calls finish, so a render that ends by an exception leaves no bar behind.
 */
#include "progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tavelmorine::render {
namespace {

constexpr auto kDelayBeforeFirstDraw = std::chrono::milliseconds(500);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 40;

}  // namespace

// Requiring totalFrames above zero keeps the division in draw away from zero.
ProgressBar::ProgressBar(std::string label, std::int64_t totalFrames, bool enabled)
    : label_(std::move(label)), totalFrames_(totalFrames), enabled_(enabled && totalFrames > 0),
      start_(std::chrono::steady_clock::now()), lastDraw_(start_) {}

ProgressBar::~ProgressBar() { finish(); }

bool ProgressBar::stderrIsTerminal() noexcept { return ::isatty(STDERR_FILENO) == 1; }

void ProgressBar::update(std::int64_t framesDone) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < kDelayBeforeFirstDraw || now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    draw(framesDone);
}

void ProgressBar::draw(std::int64_t framesDone) {
    const double fraction = std::clamp(static_cast<double>(framesDone) / static_cast<double>(totalFrames_), 0.0, 1.0);
    // Truncated, so a cell fills only once it is fully earned: 0.49 of 40 cells is 19.6 and shows
    // 19.
    const int filled = static_cast<int>(fraction * kBarWidth);
    char bar[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '-';
    bar[kBarWidth] = '\0';
    std::fprintf(stderr, "\r%s [%s] %3d%%", label_.c_str(), bar, static_cast<int>(fraction * 100.0));
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::finish() {
    if (!drawn_) return;
    // Returns to the line's start and erases to its end, leaving the cursor ready for the next
    // message.
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace tavelmorine::render
