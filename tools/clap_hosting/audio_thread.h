#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace claphost {

// A thread of its own for the audio-thread calls, as a real host has: run()
// hands it one task and waits until the task is done. The task runs while
// the caller waits, so it may use the caller's locals.
class AudioThread {
public:
    AudioThread();
    ~AudioThread();
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    void run(const std::function<void()>& task);

private:
    void loop();

    std::mutex lock_;
    std::condition_variable changed_;
    const std::function<void()>* task_ = nullptr;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace claphost
