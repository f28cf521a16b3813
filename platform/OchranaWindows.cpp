// The guarding frame of a call into the driver library on Windows: a small function in
// assembly that calls the guarded code with an exception handler of its own, as
// __try/__except would, which GCC does not have. The handler acts only when Windows
// offers it an exception, that is one that none of the frames called from it has
// handled: it records the code, has Windows unwind those frames (their own clean-up
// runs) and resumes at the frame's landing point, where the call returns false.
//
// x86_64: the frame's unwind data names the handler (.seh_handler); Windows finds it
// while it walks the frames. i686: the frame links a registration record (previous
// record, handler, the code's address) into the thread's chain at fs:[0], and removes it
// on both ways out.
#include "platform/Ochrana.h"

#include "platform/WindowsApi.h"

#include <excpt.h>

extern "C" {
int trivalo_ochrana_volej(void (*fn)(void*), void* data, uint32_t* kod);
void trivalo_ochrana_pristani();
#if defined(_WIN64)
EXCEPTION_DISPOSITION trivalo_ochrana_handler(EXCEPTION_RECORD* zaznam, void* ramec, CONTEXT* kontext,
                                              DISPATCHER_CONTEXT* dispecer);
#else
EXCEPTION_DISPOSITION __cdecl trivalo_ochrana_handler(EXCEPTION_RECORD* zaznam, void* ramec, CONTEXT* kontext,
                                                      void* dispecer);
[[noreturn]] void trivalo_ochrana_skok(void* ramec);
#endif
}

#if defined(_WIN64)
// Microsoft x64: fn in rcx, data in rdx, kod in r8. The 40 bytes are the callee's 32-byte
// home area and, above it at [rsp+32], the code's address for the handler; rsp after the
// prologue is what Windows gives the handler as the frame. Unwound to the landing point,
// the frame has its rsp back and rax holds the value given to RtlUnwindEx (0).
asm(R"(
    .text
    .p2align 4
    .globl trivalo_ochrana_volej
    .def trivalo_ochrana_volej; .scl 2; .type 32; .endef
    .seh_proc trivalo_ochrana_volej
trivalo_ochrana_volej:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    movq %r8, 32(%rsp)
    movq %rcx, %rax
    movq %rdx, %rcx
    callq *%rax
    movl $1, %eax
    .globl trivalo_ochrana_pristani
trivalo_ochrana_pristani:
    addq $40, %rsp
    ret
    .seh_handler trivalo_ochrana_handler, @except
    .seh_endproc
)");
#else
// cdecl: the arguments at 8, 12 and 16 above ebp. The registration record lies at
// ebp-24 (previous record, handler, the code's address), under the saved ebx, esi and
// edi, which the library's frames may have left changed when the landing point is
// reached; the landing point finds everything from ebp. The stack is aligned to 16
// bytes for the call.
asm(R"(
    .text
    .p2align 4
    .globl _trivalo_ochrana_volej
    .def _trivalo_ochrana_volej; .scl 2; .type 32; .endef
_trivalo_ochrana_volej:
    .cfi_startproc
    pushl %ebp
    .cfi_def_cfa_offset 8
    .cfi_offset %ebp, -8
    movl %esp, %ebp
    .cfi_def_cfa_register %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    .cfi_offset %ebx, -12
    .cfi_offset %esi, -16
    .cfi_offset %edi, -20
    pushl 16(%ebp)
    pushl $_trivalo_ochrana_handler
    pushl %fs:0
    movl %esp, %fs:0
    andl $-16, %esp
    subl $12, %esp
    pushl 12(%ebp)
    call *8(%ebp)
    movl $1, %eax
    jmp 1f
    .globl _trivalo_ochrana_pristani
_trivalo_ochrana_pristani:
    xorl %eax, %eax
1:
    movl -24(%ebp), %ecx
    movl %ecx, %fs:0
    leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    .cfi_def_cfa %esp, 4
    ret
    .cfi_endproc

    .p2align 4
    .globl _trivalo_ochrana_skok
    .def _trivalo_ochrana_skok; .scl 2; .type 32; .endef
_trivalo_ochrana_skok:
    movl 4(%esp), %eax
    leal 24(%eax), %ebp
    jmp _trivalo_ochrana_pristani
)");
#endif

namespace {

// The codes GCC's own C++ exceptions are raised and unwound with on x86_64 ("GCC" with a
// kind in the top byte): they belong to the C++ handlers and pass on untouched.
bool JeVyjimkaGcc(DWORD kod) {
    return (kod & 0x00FFFFFFu) == 0x00474343u && (kod >> 24) >= 0x20 && (kod >> 24) <= 0x22;
}

}  // namespace

#if defined(_WIN64)
extern "C" EXCEPTION_DISPOSITION trivalo_ochrana_handler(EXCEPTION_RECORD* zaznam, void* ramec, CONTEXT*,
                                                         DISPATCHER_CONTEXT* dispecer) {
    // While frames are being unwound (for this exception or a C++ one) there is nothing to do.
    if ((zaznam->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0 ||
        JeVyjimkaGcc(zaznam->ExceptionCode))
        return ExceptionContinueSearch;
    uint32_t* kod = *reinterpret_cast<uint32_t**>(static_cast<char*>(ramec) + 32);
    *kod = zaznam->ExceptionCode;
    RtlUnwindEx(ramec, reinterpret_cast<void*>(&trivalo_ochrana_pristani), zaznam, nullptr,
                dispecer->ContextRecord, dispecer->HistoryTable);
    return ExceptionContinueSearch;  // RtlUnwindEx does not come back
}
#else
extern "C" EXCEPTION_DISPOSITION __cdecl trivalo_ochrana_handler(EXCEPTION_RECORD* zaznam, void* ramec, CONTEXT*,
                                                                 void*) {
    if ((zaznam->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0 ||
        JeVyjimkaGcc(zaznam->ExceptionCode))
        return ExceptionContinueSearch;
    uint32_t* kod = *reinterpret_cast<uint32_t**>(static_cast<char*>(ramec) + 8);
    *kod = zaznam->ExceptionCode;
    // The frames above this one run their unwind handlers and leave the chain; this
    // frame's record is its head then. The landing point takes it out.
    RtlUnwind(ramec, nullptr, zaznam, nullptr);
    trivalo_ochrana_skok(ramec);
}
#endif

namespace platform::detail {

bool VolejVeStrukturovaneOchrane(void (*fn)(void*), void* data, uint32_t* kod) {
    return trivalo_ochrana_volej(fn, data, kod) != 0;
}

}  // namespace platform::detail
