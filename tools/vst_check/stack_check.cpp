#include "stack_check.h"

#include <array>
#include <atomic>

#include "host_callback.h"

namespace vsthost::check {

namespace {

struct CallSite {
    const void* outer = nullptr;
    std::uint32_t returnAddress = 0;
    std::uint32_t depth = 0;
};

// Only the checking thread calls into the plug-in with the stack check on.
[[maybe_unused]] std::array<CallSite, 64> callSites{};
[[maybe_unused]] std::size_t callSiteCount = 0;
std::atomic<std::uint64_t> depthMismatches{0};
[[maybe_unused]] const void* outerFunction = nullptr;
[[maybe_unused]] const volatile std::uint32_t* outerStack = nullptr;

}  // namespace

void noteOuterCall(const void* function, const volatile std::uint32_t* stackBefore) {
    outerFunction = function;
    outerStack = stackBefore;
}

void noteOuterCallDone() { outerFunction = nullptr; }

std::uint64_t hostCallbackDepthMismatches() { return depthMismatches.load(); }

void resetHostCallbackDepths() {
    callSiteCount = 0;
    depthMismatches = 0;
}

}  // namespace vsthost::check

#if defined(_WIN32) && !defined(_WIN64)

// Called by the thunk with the stack pointer at entry (pointing at the
// return address) and the return address itself.
extern "C" __attribute__((force_align_arg_pointer, used)) void vsthostNoteHostCallback(std::uint32_t entryStack,
                                                                                       std::uint32_t returnAddress) {
    using namespace vsthost::check;
    if (outerFunction == nullptr) return;
    const std::uint32_t depth = *outerStack - entryStack;
    for (std::size_t i = 0; i < callSiteCount; ++i) {
        CallSite& site = callSites[i];
        if (site.outer == outerFunction && site.returnAddress == returnAddress) {
            if (site.depth != depth) depthMismatches.fetch_add(1);
            return;
        }
    }
    if (callSiteCount < callSites.size()) callSites[callSiteCount++] = CallSite{outerFunction, returnAddress, depth};
}

// cdecl: arguments at 8(%ebp) function, 12 arguments, 16 count, 20 record,
// 24 returnsFloat. The arguments are pushed below a 16-byte aligned point
// so the plug-in sees the stack a compiler would give it.
asm(R"(
    .text
    .globl _vsthostStackCheckedCall
_vsthostStackCheckedCall:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    pushl %ebx
    movl 16(%ebp), %ecx
    movl 12(%ebp), %esi
    movl %ecx, %eax
    shll $2, %eax
    movl %esp, %edx
    subl %eax, %edx
    andl $-16, %edx
    addl %eax, %edx
    movl %edx, %esp
1:  testl %ecx, %ecx
    jz 2f
    pushl -4(%esi,%ecx,4)
    decl %ecx
    jmp 1b
2:  movl 20(%ebp), %ebx
    movl %esp, (%ebx)
    call *8(%ebp)
    movl %esp, 4(%ebx)
    cmpl $0, 24(%ebp)
    je 3f
    fstps 8(%ebx)
3:  leal -12(%ebp), %esp
    popl %ebx
    popl %edi
    popl %esi
    popl %ebp
    ret

    .globl _vsthostHostCallbackThunk
_vsthostHostCallbackThunk:
    movl %esp, %eax
    pushl (%esp)
    pushl %eax
    call _vsthostNoteHostCallback
    addl $8, %esp
    jmp _vsthostAuditedHostCallback
)");

#endif
