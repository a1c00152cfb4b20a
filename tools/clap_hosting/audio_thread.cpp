/*
 * Runs tasks one at a time on a dedicated thread. A single condition variable serves both
 * directions: a non-null task_ wakes the worker, and its return to null wakes the caller.
 */
#include "audio_thread.h"

namespace claphost {

AudioThread::AudioThread() : thread_([this] { loop(); }) {}

AudioThread::~AudioThread() {
    {
        const std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void AudioThread::run(const std::function<void()>& task) {
    std::unique_lock<std::mutex> guard(lock_);
    task_ = &task;
    changed_.notify_all();
    changed_.wait(guard, [this] { return task_ == nullptr; });
}

void AudioThread::loop() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return task_ != nullptr || stopping_; });
        if (task_ == nullptr) return;
        const std::function<void()>* task = task_;
        // Unlocked while the task runs; task_ stays set, so run() keeps waiting until it is
        // cleared below.
        guard.unlock();
        (*task)();
        guard.lock();
        task_ = nullptr;
        changed_.notify_all();
    }
}

}  // namespace claphost
