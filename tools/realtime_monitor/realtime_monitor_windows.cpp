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

#include "monitor_counters.h"
#include "realtime_monitor.h"

namespace realtime_monitor {

namespace {

// Thread id of the watched thread, 0 when none.
std::atomic<DWORD> watchedThread{0};

// True only on the one watched thread. Windows gives no thread the id 0, so 0 can stand for nobody
// being watched.
inline bool watched() {
    const DWORD current = watchedThread.load(std::memory_order_relaxed);
    return current != 0 && current == GetCurrentThreadId();
}

// What one heap call did: handed out a block, gave one back, or neither.
struct HeapEffect {
    // The two flags are never both true. A resize, a failed call or a free of null leaves both
    // false, yet is still noted as a call.
    bool handedOut;
    bool gaveBack;
};

// One hook per import: the original address is kept beside it. The
// effect of a call is judged from its arguments and result.
#define REALTIME_MONITOR_HEAP_HOOK(convention, result, name, parameters, arguments, judge) \
    using name##Function = result(convention*) parameters;                                 \
    name##Function original##name = nullptr;                                               \
    result convention hook##name parameters {                                              \
        if (!watched()) return original##name arguments;                                   \
        auto answer = original##name arguments;                                            \
        const HeapEffect effect = judge;                                                   \
        detail::noteHeapCall(#name, effect.handedOut, effect.gaveBack);                    \
        return answer;                                                                     \
    }
// A release returns nothing to judge, so the block argument alone decides, and it is tested before
// the original function gives the block up.
#define REALTIME_MONITOR_RELEASE_HOOK(convention, name, parameters, arguments, block) \
    using name##Function = void(convention*) parameters;                              \
    name##Function original##name = nullptr;                                          \
    void convention hook##name parameters {                                           \
        if (watched()) detail::noteHeapCall(#name, false, (block) != nullptr);        \
        original##name arguments;                                                     \
    }
// Noted before the original runs, so a wait is counted when it starts, and a try or a timeout
// counts whatever its result. The return also compiles for the void functions, since C++ lets a
// void function return a void expression.
#define REALTIME_MONITOR_LOCK_HOOK(result, name, parameters, arguments) \
    using name##Function = result(WINAPI*) parameters;                  \
    name##Function original##name = nullptr;                            \
    result WINAPI hook##name parameters {                               \
        if (watched()) detail::noteLockCall(#name);                     \
        return original##name arguments;                                \
    }

// Each judge is an expression that may use the hook's parameters and answer, the original's
// result; it runs only on the watched thread. It is wrapped in parentheses because the
// preprocessor would otherwise split HeapEffect{a, b} into two macro arguments at the comma.
// Success is read in each function's own way: HeapFree returns non-zero when it worked, while
// LocalFree returns null.
REALTIME_MONITOR_HEAP_HOOK(WINAPI, LPVOID, HeapAlloc, (HANDLE heap, DWORD flags, SIZE_T bytes), (heap, flags, bytes),
                           (HeapEffect{answer != nullptr, false}))
REALTIME_MONITOR_HEAP_HOOK(WINAPI, LPVOID, HeapReAlloc, (HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes),
                           (heap, flags, block, bytes), (HeapEffect{false, false}))
REALTIME_MONITOR_HEAP_HOOK(WINAPI, BOOL, HeapFree, (HANDLE heap, DWORD flags, LPVOID block), (heap, flags, block),
                           (HeapEffect{false, block != nullptr&& answer != FALSE}))
REALTIME_MONITOR_HEAP_HOOK(WINAPI, HLOCAL, LocalAlloc, (UINT flags, SIZE_T bytes), (flags, bytes),
                           (HeapEffect{answer != nullptr, false}))
REALTIME_MONITOR_HEAP_HOOK(WINAPI, HLOCAL, LocalFree, (HLOCAL block), (block),
                           (HeapEffect{false, block != nullptr&& answer == nullptr}))
REALTIME_MONITOR_HEAP_HOOK(WINAPI, HGLOBAL, GlobalAlloc, (UINT flags, SIZE_T bytes), (flags, bytes),
                           (HeapEffect{answer != nullptr, false}))
REALTIME_MONITOR_HEAP_HOOK(WINAPI, LPVOID, VirtualAlloc, (LPVOID address, SIZE_T bytes, DWORD type, DWORD protect),
                           (address, bytes, type, protect), (HeapEffect{answer != nullptr, false}))
REALTIME_MONITOR_HEAP_HOOK(__cdecl, void*, malloc, (size_t bytes), (bytes), (HeapEffect{answer != nullptr, false}))
REALTIME_MONITOR_HEAP_HOOK(__cdecl, void*, calloc, (size_t count, size_t bytes), (count, bytes),
                           (HeapEffect{answer != nullptr, false}))
// realloc(null, n) hands out a block; realloc(block, 0) gives it back.
REALTIME_MONITOR_HEAP_HOOK(__cdecl, void*, realloc, (void* block, size_t bytes), (block, bytes),
                           (HeapEffect{block == nullptr && answer != nullptr, block != nullptr&& bytes == 0}))
REALTIME_MONITOR_HEAP_HOOK(__cdecl, void*, _aligned_malloc, (size_t bytes, size_t alignment), (bytes, alignment),
                           (HeapEffect{answer != nullptr, false}))
REALTIME_MONITOR_RELEASE_HOOK(__cdecl, free, (void* block), (block), block)
REALTIME_MONITOR_RELEASE_HOOK(__cdecl, _aligned_free, (void* block), (block), block)
REALTIME_MONITOR_LOCK_HOOK(void, EnterCriticalSection, (LPCRITICAL_SECTION section), (section))
REALTIME_MONITOR_LOCK_HOOK(BOOL, TryEnterCriticalSection, (LPCRITICAL_SECTION section), (section))
REALTIME_MONITOR_LOCK_HOOK(void, AcquireSRWLockExclusive, (PSRWLOCK lock), (lock))
REALTIME_MONITOR_LOCK_HOOK(void, AcquireSRWLockShared, (PSRWLOCK lock), (lock))
REALTIME_MONITOR_LOCK_HOOK(DWORD, WaitForSingleObject, (HANDLE object, DWORD milliseconds), (object, milliseconds))
REALTIME_MONITOR_LOCK_HOOK(DWORD, WaitForSingleObjectEx, (HANDLE object, DWORD milliseconds, BOOL alertable),
                           (object, milliseconds, alertable))
REALTIME_MONITOR_LOCK_HOOK(DWORD, WaitForMultipleObjects,
                           (DWORD count, const HANDLE* objects, BOOL all, DWORD milliseconds),
                           (count, objects, all, milliseconds))
REALTIME_MONITOR_LOCK_HOOK(BOOL, SleepConditionVariableCS,
                           (PCONDITION_VARIABLE condition, PCRITICAL_SECTION section, DWORD milliseconds),
                           (condition, section, milliseconds))
REALTIME_MONITOR_LOCK_HOOK(BOOL, SleepConditionVariableSRW,
                           (PCONDITION_VARIABLE condition, PSRWLOCK lock, DWORD milliseconds, ULONG flags),
                           (condition, lock, milliseconds, flags))
REALTIME_MONITOR_LOCK_HOOK(void, Sleep, (DWORD milliseconds), (milliseconds))

#undef REALTIME_MONITOR_HEAP_HOOK
#undef REALTIME_MONITOR_RELEASE_HOOK
#undef REALTIME_MONITOR_LOCK_HOOK

struct Hook {
    // Compared letter for letter with the name in the import table, so it has to be the exported
    // spelling.
    const char* name;
    void* hook;
    // Points at the hook's original... variable, so that patchImports can fill it in through the
    // table.
    void** original;
};

// Builds the three fields from one name, so a hook cannot be paired with another function's
// original.
#define REALTIME_MONITOR_ENTRY(name) \
    { #name, reinterpret_cast < void*>(&hook##name), reinterpret_cast < void**>(&original##name) }
// A hook takes effect only if it is listed here as well as defined above; one left out compiles
// but is never installed.
const Hook kHooks[] = {
    REALTIME_MONITOR_ENTRY(HeapAlloc),
    REALTIME_MONITOR_ENTRY(HeapReAlloc),
    REALTIME_MONITOR_ENTRY(HeapFree),
    REALTIME_MONITOR_ENTRY(LocalAlloc),
    REALTIME_MONITOR_ENTRY(LocalFree),
    REALTIME_MONITOR_ENTRY(GlobalAlloc),
    REALTIME_MONITOR_ENTRY(VirtualAlloc),
    REALTIME_MONITOR_ENTRY(malloc),
    REALTIME_MONITOR_ENTRY(calloc),
    REALTIME_MONITOR_ENTRY(realloc),
    REALTIME_MONITOR_ENTRY(free),
    REALTIME_MONITOR_ENTRY(_aligned_malloc),
    REALTIME_MONITOR_ENTRY(_aligned_free),
    REALTIME_MONITOR_ENTRY(EnterCriticalSection),
    REALTIME_MONITOR_ENTRY(TryEnterCriticalSection),
    REALTIME_MONITOR_ENTRY(AcquireSRWLockExclusive),
    REALTIME_MONITOR_ENTRY(AcquireSRWLockShared),
    REALTIME_MONITOR_ENTRY(WaitForSingleObject),
    REALTIME_MONITOR_ENTRY(WaitForSingleObjectEx),
    REALTIME_MONITOR_ENTRY(WaitForMultipleObjects),
    REALTIME_MONITOR_ENTRY(SleepConditionVariableCS),
    REALTIME_MONITOR_ENTRY(SleepConditionVariableSRW),
    REALTIME_MONITOR_ENTRY(Sleep),
};
#undef REALTIME_MONITOR_ENTRY

// A linear search is enough, as it runs only while a module is being attached. The library that
// provides the import is not considered, only the function name.
const Hook* findHook(const char* name) {
    for (const Hook& hook : kHooks) {
        if (std::strcmp(hook.name, name) == 0) return &hook;
    }
    return nullptr;
}

void writeEntry(void** slot, void* value) {
    DWORD oldProtection = 0;
    // Import slots are usually read-only once a module is loaded, so a plain write would fault.
    // The page is made writable for this one pointer and then given back its former protection.
    VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &oldProtection);
    *slot = value;
    // VirtualProtect requires somewhere to store the previous protection, so the variable is
    // reused and its new value is ignored.
    VirtualProtect(slot, sizeof(void*), oldProtection, &oldProtection);
}

// Walks the import table of a loaded module and returns how many slots it redirected. A module
// handle is the address the image is mapped at, and the offsets in its headers count from there.
int patchImports(HMODULE module) {
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // A module without an import directory has nothing to redirect.
    if (directory.VirtualAddress == 0) return 0;
    int patched = 0;
    // The descriptors, one per imported library, have no stored count; an entry whose Name is 0
    // ends them.
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         library->Name != 0; ++library) {
        const DWORD namesOffset = library->OriginalFirstThunk != 0 ? library->OriginalFirstThunk : library->FirstThunk;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + namesOffset);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        // The two arrays run in parallel: names says which function an entry imports, slots holds
        // the address the module calls for it. They must advance together, or a hook would land on
        // another function's slot.
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal carries no name to look up, so it is left alone and its calls
            // are not counted.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            const Hook* hook = findHook(reinterpret_cast<const char*>(byName->Name));
            if (hook == nullptr) continue;
            // This slot is what the module's calls go through, so replacing its content redirects
            // them without touching any code.
            void** slot = reinterpret_cast<void**>(&slots->u1.Function);
            // Several runtimes may provide the same name: each hook keeps
            // the first original, which is the same function for a module.
            if (*hook->original == nullptr) *hook->original = *slot;
            // The original is saved before the slot changes, because another thread may enter the
            // hook at once. A slot holding some other address is skipped, since the hook would
            // forward it to the wrong function: if free is imported from two runtimes at addresses
            // A and B, A is saved and hooked while B stays as it is, so a block never reaches the
            // other runtime's free.
            if (*slot != hook->hook && *slot == *hook->original) {
                writeEntry(slot, hook->hook);
                ++patched;
            }
        }
    }
    return patched;
}

// Guards attachedModules and hookedImports, so that two threads attaching at once cannot patch the
// same module together.
std::mutex attachLock;
std::set<HMODULE> attachedModules;
// Running total over all attached modules.
int hookedImports = 0;

}  // namespace

// The reason string is left untouched, as there is nothing to explain.
bool available(std::string&) { return true; }

// Returns the total over all modules so far, not the number for this one: if the first module
// gives 12 and a second adds 5, the calls return 12 and 17, and attaching the first again returns
// 17. An address outside any loaded module returns 0.
int attach(const void* addressInModule) {
    HMODULE module = nullptr;
    // The first flag makes Windows read the pointer as an address inside the module instead of a
    // file name. The second leaves the reference count alone, so no FreeLibrary is owed and the
    // monitor does not keep the plug-in loaded.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(addressInModule), &module)) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(attachLock);
    // insert reports false for a module already in the set, which keeps it from being patched and
    // counted twice.
    if (attachedModules.insert(module).second) hookedImports += patchImports(module);
    return hookedImports;
}

// Has to be called on the thread that is to be watched. There is one slot for the whole process,
// so a call from a second thread takes the watch away from the first.
void startWatching() { watchedThread.store(GetCurrentThreadId(), std::memory_order_relaxed); }
// Works from any thread, as it clears the slot without checking whose id is in it.
void stopWatching() { watchedThread.store(0, std::memory_order_relaxed); }

Counts counts() { return detail::snapshot(); }
void resetCounts() { detail::reset(); }

}  // namespace realtime_monitor

#endif  // _WIN32
