/*
 * Keeps one small record of the latest call, written through a pointer that first aims at a static
 * object and can later be aimed at shared memory. A parent moves the record there before it starts
 * children; a forked child inherits the mapping and the pointer, while a Windows child has to
 * attach through an inherited handle whose number travels in the environment. Reading turns the
 * stored distance back into a name inside the reader's own image.
 */
#include "last_call.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace check_support {

namespace {

// Zero and negative distances are possible, since a literal may lie before the anchor, so the
// lowest value stands for "none".
constexpr std::int64_t kNoCall = std::numeric_limits<std::int64_t>::min();

// The name is kept as its distance from a point in this program's image,
// which a child started from the same program (not only a fork) shares.
struct LastCall {
    std::atomic<std::int64_t> nameOffset{kNoCall};
    std::atomic<long long> code{-1};
};

LastCall localRecord;
LastCall* record = &localRecord;

const char* anchor() { return reinterpret_cast<const char*>(&localRecord); }

#if defined(_WIN32)
constexpr const wchar_t* kMappingVariable = L"TAVELMORINE_CHECK_LAST_CALL";
#endif

}  // namespace

void noteLastCall(const char* name, long long code) {
    record->code.store(code, std::memory_order_relaxed);
    record->nameOffset.store(name == nullptr ? kNoCall : static_cast<std::int64_t>(name - anchor()),
                             std::memory_order_relaxed);
}

void clearLastCall() { noteLastCall(nullptr); }

std::string lastCallWords() {
    const std::int64_t offset = record->nameOffset.load(std::memory_order_relaxed);
    if (offset == kNoCall) return "none";
    const std::string name(anchor() + offset);
    const long long code = record->code.load(std::memory_order_relaxed);
    return code < 0 ? name : name + " opcode " + std::to_string(code);
}

void shareLastCallWithChildren() {
    // A second call keeps the mapping already in use, which earlier children may still be writing
    // to.
    if (record != &localRecord) return;
#if defined(_WIN32)
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, &inheritable, PAGE_READWRITE, 0, sizeof(LastCall),
                                        nullptr);
    // On failure the record stays local: notes still work here, but those of children do not reach
    // this process.
    if (mapping == nullptr) return;
    void* shared = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(LastCall));
    if (shared == nullptr) return;
    // The children inherit the handle; its number reaches them in the
    // environment.
    const std::wstring number = std::to_wstring(reinterpret_cast<std::uintptr_t>(mapping));
    SetEnvironmentVariableW(kMappingVariable, number.c_str());
#else
    void* shared = mmap(nullptr, sizeof(LastCall), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return;
#endif
    // The new record starts at "none"; a call noted earlier is not carried over.
    record = new (shared) LastCall;
}

void useParentsLastCall() {
#if defined(_WIN32)
    wchar_t number[32] = {};
    const DWORD length = GetEnvironmentVariableW(kMappingVariable, number, 32);
    // Zero means the variable is not set, 32 or more that its value did not fit; either way the
    // local record stays in use.
    if (length == 0 || length >= 32) return;
    HANDLE mapping = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(number, nullptr, 10)));
    void* shared = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(LastCall));
    if (shared != nullptr) record = static_cast<LastCall*>(shared);
#endif
}

}  // namespace check_support
