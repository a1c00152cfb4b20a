// Windows: the plug-in's import address table is rewritten so that its heap
// and lock imports (from KERNEL32 and the C runtime) call counting hooks,
// which then call the original functions. Statically linked runtime code in
// the plug-in (operator new, winpthreads) reaches the system through these
// same imports, so it is counted too.
#if defined(_WIN32)

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "realtime_monitor.h"
#include "realtime_monitor_counters.h"

namespace vsthost::check {

namespace {

using detail::allocationCalls;
using detail::lockCalls;
using detail::noteCall;

// Thread id of the thread inside a process callback, 0 when none.
std::atomic<DWORD> auditedThread{0};

inline bool audited() {
    const DWORD current = auditedThread.load(std::memory_order_relaxed);
    return current != 0 && current == GetCurrentThreadId();
}
inline void noteAllocation(const char* name) {
    if (audited()) noteCall(allocationCalls, name);
}
inline void noteLock(const char* name) {
    if (audited()) noteCall(lockCalls, name);
}

// One hook per import: the original address is kept beside it.
#define VSTHOST_HOOK(kind, convention, result, name, parameters, arguments)                 \
    using name##Function = result(convention*) parameters;                                 \
    name##Function original##name = nullptr;                                               \
    result convention hook##name parameters {                                              \
        note##kind(#name);                                                                 \
        return original##name arguments;                                                   \
    }

VSTHOST_HOOK(Allocation, WINAPI, LPVOID, HeapAlloc, (HANDLE heap, DWORD flags, SIZE_T bytes), (heap, flags, bytes))
VSTHOST_HOOK(Allocation, WINAPI, LPVOID, HeapReAlloc, (HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes),
             (heap, flags, block, bytes))
VSTHOST_HOOK(Allocation, WINAPI, BOOL, HeapFree, (HANDLE heap, DWORD flags, LPVOID block), (heap, flags, block))
VSTHOST_HOOK(Allocation, WINAPI, HLOCAL, LocalAlloc, (UINT flags, SIZE_T bytes), (flags, bytes))
VSTHOST_HOOK(Allocation, WINAPI, HLOCAL, LocalFree, (HLOCAL block), (block))
VSTHOST_HOOK(Allocation, WINAPI, HGLOBAL, GlobalAlloc, (UINT flags, SIZE_T bytes), (flags, bytes))
VSTHOST_HOOK(Allocation, WINAPI, LPVOID, VirtualAlloc, (LPVOID address, SIZE_T bytes, DWORD type, DWORD protect),
             (address, bytes, type, protect))
VSTHOST_HOOK(Allocation, __cdecl, void*, malloc, (size_t bytes), (bytes))
VSTHOST_HOOK(Allocation, __cdecl, void*, calloc, (size_t count, size_t bytes), (count, bytes))
VSTHOST_HOOK(Allocation, __cdecl, void*, realloc, (void* block, size_t bytes), (block, bytes))
VSTHOST_HOOK(Allocation, __cdecl, void, free, (void* block), (block))
VSTHOST_HOOK(Allocation, __cdecl, void*, _aligned_malloc, (size_t bytes, size_t alignment), (bytes, alignment))
VSTHOST_HOOK(Allocation, __cdecl, void, _aligned_free, (void* block), (block))
VSTHOST_HOOK(Lock, WINAPI, void, EnterCriticalSection, (LPCRITICAL_SECTION section), (section))
VSTHOST_HOOK(Lock, WINAPI, BOOL, TryEnterCriticalSection, (LPCRITICAL_SECTION section), (section))
VSTHOST_HOOK(Lock, WINAPI, void, AcquireSRWLockExclusive, (PSRWLOCK lock), (lock))
VSTHOST_HOOK(Lock, WINAPI, void, AcquireSRWLockShared, (PSRWLOCK lock), (lock))
VSTHOST_HOOK(Lock, WINAPI, DWORD, WaitForSingleObject, (HANDLE object, DWORD milliseconds), (object, milliseconds))
VSTHOST_HOOK(Lock, WINAPI, DWORD, WaitForSingleObjectEx, (HANDLE object, DWORD milliseconds, BOOL alertable),
             (object, milliseconds, alertable))
VSTHOST_HOOK(Lock, WINAPI, DWORD, WaitForMultipleObjects,
             (DWORD count, const HANDLE* objects, BOOL all, DWORD milliseconds), (count, objects, all, milliseconds))
VSTHOST_HOOK(Lock, WINAPI, BOOL, SleepConditionVariableCS,
             (PCONDITION_VARIABLE condition, PCRITICAL_SECTION section, DWORD milliseconds),
             (condition, section, milliseconds))
VSTHOST_HOOK(Lock, WINAPI, BOOL, SleepConditionVariableSRW,
             (PCONDITION_VARIABLE condition, PSRWLOCK lock, DWORD milliseconds, ULONG flags),
             (condition, lock, milliseconds, flags))
VSTHOST_HOOK(Lock, WINAPI, void, Sleep, (DWORD milliseconds), (milliseconds))

#undef VSTHOST_HOOK

struct Hook {
    const char* name;
    void* hook;
    void** original;
};

#define VSTHOST_ENTRY(name) {#name, reinterpret_cast<void*>(&hook##name), reinterpret_cast<void**>(&original##name)}
const Hook kHooks[] = {
    VSTHOST_ENTRY(HeapAlloc),         VSTHOST_ENTRY(HeapReAlloc),
    VSTHOST_ENTRY(HeapFree),          VSTHOST_ENTRY(LocalAlloc),
    VSTHOST_ENTRY(LocalFree),         VSTHOST_ENTRY(GlobalAlloc),
    VSTHOST_ENTRY(VirtualAlloc),      VSTHOST_ENTRY(malloc),
    VSTHOST_ENTRY(calloc),            VSTHOST_ENTRY(realloc),
    VSTHOST_ENTRY(free),              VSTHOST_ENTRY(_aligned_malloc),
    VSTHOST_ENTRY(_aligned_free),     VSTHOST_ENTRY(EnterCriticalSection),
    VSTHOST_ENTRY(TryEnterCriticalSection), VSTHOST_ENTRY(AcquireSRWLockExclusive),
    VSTHOST_ENTRY(AcquireSRWLockShared),    VSTHOST_ENTRY(WaitForSingleObject),
    VSTHOST_ENTRY(WaitForSingleObjectEx),   VSTHOST_ENTRY(WaitForMultipleObjects),
    VSTHOST_ENTRY(SleepConditionVariableCS), VSTHOST_ENTRY(SleepConditionVariableSRW),
    VSTHOST_ENTRY(Sleep),
};
#undef VSTHOST_ENTRY

const Hook* findHook(const char* name) {
    for (const Hook& hook : kHooks) {
        if (std::strcmp(hook.name, name) == 0) return &hook;
    }
    return nullptr;
}

void writeEntry(void** slot, void* value) {
    DWORD oldProtection = 0;
    VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &oldProtection);
    *slot = value;
    VirtualProtect(slot, sizeof(void*), oldProtection, &oldProtection);
}

int patchImports(HMODULE module) {
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return 0;
    int patched = 0;
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         library->Name != 0; ++library) {
        const DWORD namesOffset = library->OriginalFirstThunk != 0 ? library->OriginalFirstThunk : library->FirstThunk;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + namesOffset);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            const Hook* hook = findHook(reinterpret_cast<const char*>(byName->Name));
            if (hook == nullptr) continue;
            void** slot = reinterpret_cast<void**>(&slots->u1.Function);
            // Several runtimes may provide the same name: each hook keeps
            // the first original, which is the same function for a module.
            if (*hook->original == nullptr) *hook->original = *slot;
            if (*slot != hook->hook && *slot == *hook->original) {
                writeEntry(slot, hook->hook);
                ++patched;
            }
        }
    }
    return patched;
}

std::mutex attachLock;
std::set<HMODULE> attachedModules;
int hookedImports = 0;

}  // namespace

bool realtimeMonitorAvailable(std::string&) { return true; }

int attachRealtimeMonitor(const void* addressInPlugin) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(addressInPlugin), &module)) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(attachLock);
    if (attachedModules.insert(module).second) hookedImports += patchImports(module);
    return hookedImports;
}

void enterAuditedCall() { auditedThread.store(GetCurrentThreadId(), std::memory_order_relaxed); }
void leaveAuditedCall() { auditedThread.store(0, std::memory_order_relaxed); }

RealtimeCounts realtimeCounts() {
    return RealtimeCounts{allocationCalls.load(), lockCalls.load(), detail::firstCall.load()};
}

void resetRealtimeCounts() {
    allocationCalls = 0;
    lockCalls = 0;
    detail::firstCall = nullptr;
}

}  // namespace vsthost::check

#endif  // _WIN32
