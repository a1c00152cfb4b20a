#include "last_call.h"

#include <atomic>
#include <new>

#if !defined(_WIN32)
#include <sys/mman.h>
#endif

namespace check_support {

namespace {

struct LastCall {
    std::atomic<const char*> name{nullptr};
    std::atomic<long long> code{-1};
};

LastCall localRecord;
LastCall* record = &localRecord;

}  // namespace

void noteLastCall(const char* name, long long code) {
    record->code.store(code, std::memory_order_relaxed);
    record->name.store(name, std::memory_order_relaxed);
}

void clearLastCall() { noteLastCall(nullptr); }

std::string lastCallWords() {
    const char* name = record->name.load(std::memory_order_relaxed);
    if (name == nullptr) return "none";
    const long long code = record->code.load(std::memory_order_relaxed);
    return code < 0 ? std::string(name) : std::string(name) + " opcode " + std::to_string(code);
}

void shareLastCallWithChildren() {
#if !defined(_WIN32)
    if (record != &localRecord) return;
    void* shared = mmap(nullptr, sizeof(LastCall), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return;
    record = new (shared) LastCall;
#endif
}

}  // namespace check_support
