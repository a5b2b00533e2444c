/* Where the linker puts what one run touches, added to its own script
   (INSERT) when the release program is linked static-pie with GNU ld.

   A run touches few of the program's pages, but each page it touches costs
   a page fault, and the kernel maps the code 64 KiB at a time around the
   page that faulted. Left in the C library's archive order, the code that
   starts and ends a process (its start-up, the TLS set-up, the relocation
   of a static-pie, every string function's resolver, which runs at start
   whether the function is called or not, exit) lies spread over the whole
   .text, with printf, iconv and the dynamic loader between, and every 64 KiB
   of it faults. Here it comes together with the program's own code at the
   start of the code segment, so that a run faults a few windows of code
   instead of all of them.

   The read-only data such a run reads comes together in the same way.
   Likewise the C library's start-up state: its small variables, scattered
   over the C library's .bss and split by the 16 KiB of thread keys no run
   uses, come first in .bss, in the page the kernel already wrote when it
   cleared the end of .data.

   The names are the C library's archive members (glibc 2.36); a member
   another C library does not have matches nothing, and its code stays where
   the linker would have put it: the order only changes which pages a run
   touches, never what the program does. bench/hot_members.sh lists the
   members a run executes, to keep this list up to date. */

SECTIONS
{
  .text.startup_path ALIGN(0x10000) :
  {
    /* First in the code segment, from a 64 KiB boundary, so that the
       process's first instructions share a window with the rest instead of
       faulting one of their own: the C run time's start, init and fini. */
    KEEP (*(SORT_NONE(.init)))
    KEEP (*(SORT_NONE(.fini)))
    *rcrt1.o(.text .text.*) *crti.o(.text .text.*) *crtbeginS.o(.text .text.*)
    *crtendS.o(.text .text.*) *crtn.o(.text .text.*)

    /* The program's own code: link-time optimised partitions, or its
       libraries' objects when it is built without link-time optimisation.
       A partition's .text.unlikely is left out: it holds what the compiler
       knows to be cold (the information and colour screens, declared cold,
       and what only they call, about 22 KiB), which goes behind with the
       rest, so that a listing's code takes one 64 KiB window less. */
    *.ltrans.o(.text.startup .text.startup.* .text.hot .text.hot.* .text)
    *libstruvu_*.a:*(.text.startup .text.startup.* .text.hot .text.hot.* .text .text.*)
    *main.cpp.o(.text.startup .text.startup.* .text .text.*)

    /* The process's start, the TLS and the relocation of a static-pie. */
    *libc.a:libc-start.o(.text .text.*)
    *libc.a:init-first.o(.text .text.*)
    *libc.a:libc_early_init.o(.text .text.*)
    *libc.a:libc-tls.o(.text .text.*)
    *libc.a:dl-tls.o(.text .text.*)
    *libc.a:dl-tls_init_tp.o(.text .text.*)
    *libc.a:dl-early_allocate.o(.text .text.*)
    *libc.a:dl-reloc-static-pie.o(.text .text.*)
    *libc.a:dl-reloc.o(.text .text.*)
    *libc.a:dl-support.o(.text .text.*)
    *libc.a:dl-tunables.o(.text .text.*)
    *libc.a:dl-origin.o(.text .text.*)
    *libc.a:dl-load.o(.text .text.*)
    *libc.a:dl-object.o(.text .text.*)
    *libc.a:dl-lookup.o(.text .text.*)
    *libc.a:dl-setup_hash.o(.text .text.*)
    *libc.a:dl-debug.o(.text .text.*)
    *libc.a:dl-find_object.o(.text .text.*)
    *libc.a:elision-conf.o(.text .text.*)
    *libc.a:pthread_mutex_conf.o(.text .text.*)
    *libc.a:ctype-info.o(.text .text.*)
    *libc.a:init-misc.o(.text .text.*)
    *libc.a:getrandom.o(.text .text.*)
    *libc.a:malloc.o(.text .text.*)
    *libc.a:sbrk.o(.text .text.*)
    *libc.a:brk.o(.text .text.*)
    *libc.a:strdup.o(.text .text.*)
    *libc.a:strsep.o(.text .text.*)
    *libc.a:getenv.o(.text .text.*)
    *libc.a:cxa_atexit.o(.text .text.*)
    *libc.a:pthread_mutex_lock.o(.text .text.*)
    *libc.a:pthread_mutex_unlock.o(.text .text.*)

    /* The string functions: each one's resolver, and the variants a run
       calls on AVX2 and AVX-512 machines. */
    *libc.a:memchr.o(.text) *libc.a:memcmp.o(.text) *libc.a:memcmpeq.o(.text)
    *libc.a:memcpy.o(.text) *libc.a:memmove.o(.text) *libc.a:mempcpy.o(.text)
    *libc.a:memset.o(.text) *libc.a:rawmemchr.o(.text) *libc.a:stpcpy.o(.text)
    *libc.a:strchr.o(.text) *libc.a:strchrnul.o(.text) *libc.a:strcmp.o(.text)
    *libc.a:strcpy.o(.text) *libc.a:strcspn.o(.text) *libc.a:strlen.o(.text)
    *libc.a:strncmp.o(.text) *libc.a:strncpy.o(.text) *libc.a:strnlen.o(.text)
    *libc.a:strrchr.o(.text) *libc.a:strspn.o(.text) *libc.a:strstr.o(.text)
    *libc.a:strcasecmp_l.o(.text) *libc.a:wcslen.o(.text) *libc.a:wcsnlen.o(.text)
    *libc.a:wmemchr.o(.text) *libc.a:wmemset.o(.text)
    *libc.a:strcspn-sse4.o(.text.sse4.2)
    *libc.a:memmove-avx*.o(.text.avx) *libc.a:memmove-evex*.o(.text.evex .text.evex512)
    *libc.a:memset-avx*.o(.text.avx) *libc.a:memset-evex*.o(.text.evex .text.evex512)
    *libc.a:memchr-avx*.o(.text.avx) *libc.a:memchr-evex*.o(.text.evex .text.evex512)
    *libc.a:memcmp-avx*.o(.text.avx) *libc.a:memcmp-evex*.o(.text.evex .text.evex512)
    *libc.a:strlen-avx*.o(.text.avx) *libc.a:strlen-evex*.o(.text.evex .text.evex512)
    *libc.a:strchr-avx*.o(.text.avx) *libc.a:strchr-evex*.o(.text.evex .text.evex512)
    *libc.a:strrchr-avx*.o(.text.avx) *libc.a:strrchr-evex*.o(.text.evex .text.evex512)
    *libc.a:strcmp-avx*.o(.text.avx) *libc.a:strcmp-evex*.o(.text.evex .text.evex512)
    *libc.a:strncmp-avx*.o(.text.avx) *libc.a:strncmp-evex*.o(.text.evex .text.evex512)
    *libc.a:memmove-avx512-unaligned-erms.o(.text.evex512) *libc.a:memset-avx512-unaligned-erms.o(.text.evex512)
    *libc.a:memmove_chk-nonshared.o(.text .text.*)
    *libc.a:memcpy_chk-nonshared.o(.text .text.*)

    /* The system calls and the rest of a run. */
    *libc.a:read.o(.text .text.*) *libc.a:write.o(.text .text.*)
    *libc.a:open64.o(.text .text.*) *libc.a:open_2.o(.text .text.*)
    *libc.a:close.o(.text .text.*) *libc.a:fcntl64.o(.text .text.*)
    *libc.a:fcntl_nocancel.o(.text .text.*) *libc.a:fstat64.o(.text .text.*)
    *libc.a:fstatat64.o(.text .text.*) *libc.a:stat64.o(.text .text.*)
    *libc.a:getcwd.o(.text .text.*) *libc.a:isatty.o(.text .text.*)
    *libc.a:tcgetattr.o(.text .text.*) *libc.a:ppoll.o(.text .text.*)
    *libc.a:poll.o(.text .text.*)
    *libc.a:clock_gettime.o(.text .text.*) *libc.a:getrlimit64.o(.text .text.*)
    *libc.a:mprotect.o(.text .text.*) *libc.a:syscall.o(.text .text.*)
    *libc.a:sigaction.o(.text .text.*) *libc.a:libc_sigaction.o(.text .text.*)
    *libc.a:sigaddset.o(.text .text.*) *libc.a:sigempty.o(.text .text.*)
    *libc.a:sigprocmask.o(.text .text.*) *libc.a:pthread_sigmask.o(.text .text.*)
    *libc.a:setjmp.o(.text .text.*) *libc.a:bsd-_setjmp.o(.text .text.*)
    *libc.a:sigjmp.o(.text .text.*) *libc.a:longjmp_chk.o(.text .text.*)
    *libc.a:____longjmp_chk.o(.text .text.*) *libc.a:jmp-unwind.o(.text .text.*)
    *libc.a:pthread_cleanup_upto.o(.text .text.*)
    *libc.a:exit.o(.text .text.*) *libc.a:libc-cleanup.o(.text .text.*)
    *libc.a:genops.o(.text .text.*)
    *libc.a:_exit.o(.text .text.*)
  }
}
INSERT BEFORE .init;

SECTIONS
{
  /* In one 64 KiB window of its own. */
  .rodata.startup_path ALIGN(0x10000) :
  {
    *.ltrans.o(.rodata .rodata.*)
    *libstruvu_*.a:*(.rodata .rodata.*)
    *libc.a:libc-start.o(.rodata .rodata.*)
    *libc.a:dl-tunables.o(.rodata .rodata.*)
    *libc.a:dl-tls.o(.rodata .rodata.*)
    *libc.a:dl-support.o(.rodata .rodata.*)
    *libc.a:dl-origin.o(.rodata .rodata.*)
    *libc.a:dl-load.o(.rodata .rodata.*)
    *libc.a:dl-reloc-static-pie.o(.rodata .rodata.*)
    *libc.a:malloc.o(.rodata .rodata.*)
    *libc.a:dl-reloc.o(.rodata .rodata.*)
    *libc.a:dl-lookup.o(.rodata .rodata.*)
    *libc.a:dl-object.o(.rodata .rodata.*)
    *libc.a:dl-setup_hash.o(.rodata .rodata.*)
    *libc.a:dl-find_object.o(.rodata .rodata.*)
    *libc.a:cxa_atexit.o(.rodata .rodata.*)
    *libc.a:exit.o(.rodata .rodata.*)
    *libc.a:getcwd.o(.rodata .rodata.*)
    /* The empty path fstat hands the kernel (fstatat with AT_EMPTY_PATH). */
    *libc.a:fstat64.o(.rodata .rodata.*)
    *libc.a:fstatat64.o(.rodata .rodata.*)
  }
}
INSERT AFTER .rodata;

SECTIONS
{
  .bss.startup_path (NOLOAD) :
  {
    *crtbeginS.o(.bss .bss.*)
    *libc.a:*(EXCLUDE_FILE(*pthread_keys.o) .bss EXCLUDE_FILE(*pthread_keys.o) .bss.*)
    *libgcc_eh.a:*(.bss .bss.*)
    /* Small state of the program's own that would otherwise have a page to
       itself (marked with this section). */
    *(.bss.startup_path)
    /* Then state of which a run touches only the start (a path), so that
       its start is on the same page and its rest on pages nobody touches. */
    *(.bss.startup_path.tail)
    /* The video memory, 8 kB that power-on writes whole, from a page
       boundary (two pages, not three), and behind it, on its second page's
       last 168 bytes, the start of state of which a run uses a few dozen
       bytes (the host's start-up state: working directory and words). */
    . = ALIGN(0x1000);
    *(.bss.startup_path.video)
    *(.bss.startup_path.behind_video)
  }
}
INSERT BEFORE .bss;
