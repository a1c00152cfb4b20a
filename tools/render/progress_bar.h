#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace tavelmorine::render {

// A one-line bar on stderr, drawn only when stderr is a terminal and only once
// a render has run for half a second, so short files and logs stay clean.
class ProgressBar {
public:
    ProgressBar(std::string label, std::int64_t totalFrames, bool enabled);
    ~ProgressBar();

    static bool stderrIsTerminal() noexcept;

    void update(std::int64_t framesDone);
    void finish();  // clears the line

private:
    void draw(std::int64_t framesDone);

    std::string label_;
    std::int64_t totalFrames_;
    bool enabled_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace tavelmorine::render
