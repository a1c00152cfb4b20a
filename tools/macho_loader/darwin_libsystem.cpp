#include "darwin_libsystem.h"

#include <dlfcn.h>
#include <pthread.h>
#include <strings.h>
#include <sys/auxv.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "darwin_rune_locale.h"

namespace macho {
namespace {

[[noreturn]] void fatal(const char* what) {
    std::fprintf(stderr, "macho loader: %s\n", what);
    std::abort();
}

// macOS pthread objects: a signature word, then opaque bytes. The static
// initialisers leave the opaque bytes zero, which is exactly glibc's static
// initialiser for the mutex and once records, so those live in the opaque
// bytes themselves. A glibc condition variable is larger than the opaque
// part, so the cond record holds a pointer to one, made on first use.
constexpr long kMutexSignature = 0x32AAABA7;
constexpr long kOnceSignature = 0x30B1BCBA;
constexpr long kCondSignature = 0x3CB0B1BB;

struct DarwinMutex {
    long signature;
    unsigned char opaque[56];
};
struct DarwinOnce {
    long signature;
    unsigned char opaque[8];
};
struct DarwinCond {
    long signature;
    unsigned char opaque[40];
};
static_assert(sizeof(DarwinMutex) == 64 && sizeof(DarwinOnce) == 16 && sizeof(DarwinCond) == 48);
static_assert(sizeof(pthread_mutex_t) <= sizeof(DarwinMutex::opaque));
static_assert(sizeof(pthread_once_t) <= sizeof(DarwinOnce::opaque));

pthread_mutex_t* linuxMutex(DarwinMutex* mutex) {
    if (mutex->signature != kMutexSignature) fatal("a pthread mutex not made by the static initialiser");
    return reinterpret_cast<pthread_mutex_t*>(mutex->opaque);
}

pthread_cond_t* linuxCond(DarwinCond* cond, bool create) {
    if (cond->signature != kCondSignature) fatal("a pthread condition not made by the static initialiser");
    auto* slot = reinterpret_cast<std::atomic<pthread_cond_t*>*>(cond->opaque);
    pthread_cond_t* existing = slot->load(std::memory_order_acquire);
    if (existing || !create) return existing;
    auto* made = new pthread_cond_t;
    pthread_cond_init(made, nullptr);
    if (slot->compare_exchange_strong(existing, made, std::memory_order_acq_rel)) return made;
    pthread_cond_destroy(made);
    delete made;
    return existing;
}

extern "C" {

int __cxa_atexit(void (*handler)(void*), void* argument, void* dso);

int darwinMutexLock(DarwinMutex* mutex) { return pthread_mutex_lock(linuxMutex(mutex)); }
int darwinMutexUnlock(DarwinMutex* mutex) { return pthread_mutex_unlock(linuxMutex(mutex)); }
int darwinMutexDestroy(DarwinMutex* mutex) { return pthread_mutex_destroy(linuxMutex(mutex)); }

// errno: macOS reaches it through __error, glibc through __errno_location.
// The numbers the image compares with (ERANGE, EDOM, and 1 to 34) are the
// same on both systems.
int* darwinError() { return &errno; }

int darwinOnce(DarwinOnce* once, void (*routine)()) {
    if (once->signature != kOnceSignature) fatal("a pthread once record not made by the static initialiser");
    return pthread_once(reinterpret_cast<pthread_once_t*>(once->opaque), routine);
}

int darwinCondWait(DarwinCond* cond, DarwinMutex* mutex) {
    return pthread_cond_wait(linuxCond(cond, true), linuxMutex(mutex));
}
int darwinCondBroadcast(DarwinCond* cond) {
    pthread_cond_t* linux = linuxCond(cond, false);
    return linux ? pthread_cond_broadcast(linux) : 0;  // never waited on: nobody to wake
}

// macOS keys are unsigned long, glibc's unsigned int.
int darwinKeyCreate(unsigned long* key, void (*destructor)(void*)) {
    pthread_key_t linux;
    const int result = pthread_key_create(&linux, destructor);
    if (result == 0) *key = linux;
    return result;
}
void* darwinGetSpecific(unsigned long key) { return pthread_getspecific(static_cast<pthread_key_t>(key)); }
int darwinSetSpecific(unsigned long key, const void* value) {
    return pthread_setspecific(static_cast<pthread_key_t>(key), value);
}

// A Mach thread port: a number naming the thread; the kernel's thread ID
// serves for the calling thread.
unsigned darwinMachThread(pthread_t thread) {
    if (pthread_equal(thread, pthread_self())) return static_cast<unsigned>(syscall(SYS_gettid));
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(reinterpret_cast<void*>(thread)));
}

// Darwin libraries cannot be opened here; callers treat null as "not found".
void* darwinDlopen(const char*, int) { return nullptr; }
void* darwinDlsym(void*, const char*) { return nullptr; }

// Destructors of the image's statics: run when the image closes, as on
// macOS when a bundle is unloaded; a handler for anything else runs at exit.
int darwinCxaAtexit(void (*handler)(void*), void* argument, void* dso) {
    if (addImageExitHandler(handler, argument, dso)) return 0;
    return __cxa_atexit(handler, argument, nullptr);
}

void darwinStubBinder() { fatal("a lazy import was called unbound; every import is bound at load"); }

}  // extern "C"

// rand. macOS: the minimal standard generator, x = 16807 x mod (2^31 - 1),
// state 1 before any srand. glibc: its own.
std::atomic<MachORandBehaviour> gRandBehaviour{kMachORandMacOS};
std::atomic<std::uint32_t> gMinimalStandardState{1};
int (*linuxRand)() = &std::rand;  // the process's rand, interposers included

extern "C" int darwinRand() {
    if (gRandBehaviour.load(std::memory_order_relaxed) == kMachORandGlibc) return linuxRand();
    std::uint32_t state = gMinimalStandardState.load(std::memory_order_relaxed);
    std::uint32_t next;
    do {
        next = static_cast<std::uint32_t>((std::uint64_t{state} * 16807u) % 2147483647u);
    } while (!gMinimalStandardState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int>(next);
}

// The class bits of the C locale's table (DarwinRuneLocale::runeType).
enum : std::uint32_t {
    kAlpha = 0x100,
    kControl = 0x200,
    kDigit = 0x400,
    kGraph = 0x800,
    kLower = 0x1000,
    kPunct = 0x2000,
    kSpace = 0x4000,
    kUpper = 0x8000,
    kHexDigit = 0x10000,
    kBlank = 0x20000,
    kPrint = 0x40000,
    kWidth1 = 0x40000000,  // screen width 1, in the top bits
};

DarwinRuneLocale makeCLocale() {
    DarwinRuneLocale locale{};
    std::memcpy(locale.magic, "RuneMagA", 8);
    std::memcpy(locale.encoding, "NONE", 5);
    locale.invalidRune = 0xFFFD;
    for (int c = 0; c < 256; ++c) {
        std::uint32_t type = 0;
        if (c < 0x80) {
            const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
            const bool hexLetter = (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
            const bool space = c == ' ' || (c >= '\t' && c <= '\r');
            const bool print = c >= 0x20 && c < 0x7F;
            if (upper) type |= kUpper | kAlpha;
            if (lower) type |= kLower | kAlpha;
            if (digit) type |= kDigit | kHexDigit | static_cast<std::uint32_t>(c - '0');
            if (hexLetter) type |= kHexDigit | static_cast<std::uint32_t>(10 + (c | 0x20) - 'a');
            if (space) type |= kSpace;
            if (c == ' ' || c == '\t') type |= kBlank;
            if (c < 0x20 || c == 0x7F) type |= kControl;
            if (print) type |= kPrint | kWidth1;
            if (print && c != ' ') type |= kGraph;
            if (print && c != ' ' && !upper && !lower && !digit) type |= kPunct;
        }
        locale.runeType[c] = type;
        locale.mapLower[c] = c >= 'A' && c <= 'Z' ? c + 32 : c;
        locale.mapUpper[c] = c >= 'a' && c <= 'z' ? c - 32 : c;
    }
    return locale;
}

struct Shims {
    DarwinRuneLocale runeLocale = makeCLocale();
    std::FILE* standardError = stderr;
    unsigned long stackGuard = 0;
    std::unordered_map<std::string, void*> table;

    Shims() {
        // The kernel's random bytes for this process, as the guard's seed.
        std::memcpy(&stackGuard, reinterpret_cast<const void*>(getauxval(AT_RANDOM)), sizeof stackGuard);
        stackGuard &= ~0xFFul;  // a zero byte stops string overruns from copying it
        // Functions with the same interface on both systems bind to what
        // the process's own lookup finds, so interposers a host or a test
        // puts in front of the C library (a scripted rand, a counting
        // frexpf) reach the image as they reach a Linux library. va_list
        // and FILE pointers follow the same x86-64 convention, and the only
        // FILE the image sees is the one behind __stderrp.
        for (const char* name :
             {"abort", "calloc", "free", "malloc", "realloc", "aligned_alloc", "memchr", "memcmp", "memcpy", "memmove",
              "memset", "strcmp", "strncmp", "strlen", "snprintf", "vfprintf", "fwrite", "fputc", "frexp", "frexpf",
              "ldexp", "pow", "fma", "strtod", "__stack_chk_fail",
              // struct lconv starts with the C standard's members in the
              // standard's order on both systems; the image reads decimal_point.
              "localeconv",
              // The unwinder: the same Itanium interface; libgcc's reads the image's
              // __eh_frame once it is registered.
              "_Unwind_DeleteException", "_Unwind_GetIP", "_Unwind_GetLanguageSpecificData", "_Unwind_GetRegionStart",
              "_Unwind_RaiseException", "_Unwind_Resume", "_Unwind_SetGR", "_Unwind_SetIP"}) {
            if (void* found = dlsym(RTLD_DEFAULT, name)) table[std::string("_") + name] = found;
        }
        if (void* found = dlsym(RTLD_DEFAULT, "bzero")) {
            table["___bzero"] = found;
            table["_bzero"] = found;
        }
        // macOS's strerror_r is the POSIX one, which glibc calls __xpg_strerror_r.
        if (void* found = dlsym(RTLD_DEFAULT, "__xpg_strerror_r")) table["_strerror_r"] = found;
        linuxRand = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "rand"));
        table.insert({
            {"___stderrp", &standardError},
            {"___stack_chk_guard", &stackGuard},
            {"__DefaultRuneLocale", &runeLocale},
            {"_rand", reinterpret_cast<void*>(&darwinRand)},
            // Translated: layouts and sizes differ.
            {"_pthread_mutex_lock", reinterpret_cast<void*>(&darwinMutexLock)},
            {"_pthread_mutex_unlock", reinterpret_cast<void*>(&darwinMutexUnlock)},
            {"_pthread_mutex_destroy", reinterpret_cast<void*>(&darwinMutexDestroy)},
            {"___error", reinterpret_cast<void*>(&darwinError)},
            {"_pthread_once", reinterpret_cast<void*>(&darwinOnce)},
            {"_pthread_cond_wait", reinterpret_cast<void*>(&darwinCondWait)},
            {"_pthread_cond_broadcast", reinterpret_cast<void*>(&darwinCondBroadcast)},
            {"_pthread_key_create", reinterpret_cast<void*>(&darwinKeyCreate)},
            {"_pthread_getspecific", reinterpret_cast<void*>(&darwinGetSpecific)},
            {"_pthread_setspecific", reinterpret_cast<void*>(&darwinSetSpecific)},
            {"_pthread_self", reinterpret_cast<void*>(&pthread_self)},
            {"_pthread_mach_thread_np", reinterpret_cast<void*>(&darwinMachThread)},
            {"_dlopen", reinterpret_cast<void*>(&darwinDlopen)},
            {"_dlsym", reinterpret_cast<void*>(&darwinDlsym)},
            {"___cxa_atexit", reinterpret_cast<void*>(&darwinCxaAtexit)},
            {"dyld_stub_binder", reinterpret_cast<void*>(&darwinStubBinder)},
        });
    }
};

Shims& shims() {
    static Shims instance;
    return instance;
}

}  // namespace

void* libSystemSymbol(const std::string& name) {
    const auto& table = shims().table;
    const auto found = table.find(name);
    return found == table.end() ? nullptr : found->second;
}

void setRandBehaviour(MachORandBehaviour behaviour) { gRandBehaviour.store(behaviour); }

}  // namespace macho
