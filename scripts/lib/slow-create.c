/* Preloaded (LD_PRELOAD) into a program by scripts/test-slurm: every open that may create a
 * file waits SLOW_CREATE_MS milliseconds first, so that a batch's task spends long enough on each
 * series for the test to kill it between two of them. Nothing else changes. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <time.h>

/* Variadic like the real functions, so that calls through the pointers pass the mode the way those
   expect. */
typedef int (*open_function)(const char *, int, ...);
typedef int (*openat_function)(int, const char *, int, ...);

static void wait_when_creating(int flags) {
    if ((flags & O_CREAT) == 0) {
        return;
    }
    const char *text = getenv("SLOW_CREATE_MS");
    /* Unset, zero, negative or non-numeric values mean no wait. The variable is read again at each
       creating open. */
    long ms = text ? strtol(text, NULL, 10) : 0;
    if (ms <= 0) {
        return;
    }
    /* 1500 ms becomes 1 s and 500000000 ns; tv_nsec must stay below one second. */
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    /* A signal ends nanosleep early and leaves the remaining time in pause, so the loop sleeps
       only the rest. */
    while (nanosleep(&pause, &pause) != 0) {
    }
}

/* Must be called between va_start and va_end. With none of the tested bits set, the list is left
   unread and the mode is 0. */
static mode_t mode_of(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(arguments, int) : 0;
}

/* Defines a function under the C library's own name, which the preloaded object supplies first.
   RTLD_NEXT finds the definition behind it, as an ordinary lookup would lead back to this
   function; the pointer is kept in a static, one for each name. The real call comes last, so its
   result and errno reach the caller untouched. */
#define PASS_ON_OPEN(name)                                                                  \
    int name(const char *path, int flags, ...) {                                            \
        static open_function next;                                                          \
        va_list arguments;                                                                  \
        va_start(arguments, flags);                                                         \
        mode_t mode = mode_of(flags, arguments);                                            \
        va_end(arguments);                                                                  \
        if (!next) {                                                                        \
            next = (open_function)dlsym(RTLD_NEXT, #name);                                  \
        }                                                                                   \
        wait_when_creating(flags);                                                          \
        return next(path, flags, mode);                                                     \
    }

/* The same for calls that take a folder descriptor, which is passed on as given. */
#define PASS_ON_OPENAT(name)                                                                \
    int name(int folder, const char *path, int flags, ...) {                                \
        static openat_function next;                                                        \
        va_list arguments;                                                                  \
        va_start(arguments, flags);                                                         \
        mode_t mode = mode_of(flags, arguments);                                            \
        va_end(arguments);                                                                  \
        if (!next) {                                                                        \
            next = (openat_function)dlsym(RTLD_NEXT, #name);                                \
        }                                                                                   \
        wait_when_creating(flags);                                                          \
        return next(folder, path, flags, mode);                                             \
    }

/* Programs built for 64-bit file offsets may call the names ending in 64, so those need
   definitions of their own. */
PASS_ON_OPEN(open)
PASS_ON_OPEN(open64)
PASS_ON_OPENAT(openat)
PASS_ON_OPENAT(openat64)
