// Preloaded (LD_PRELOAD) into pelorin-convert by the tests: the first time the program opens the
// file named VANISHING_FILE (a name without folders) relative to a folder it holds, the file is
// removed just before the open, as if another process had removed it between the folder's
// listing and the reading. Nothing else changes.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenAt = int (*)(int, const char*, int, ...);

std::atomic<bool> hasVanished{false};

void vanishWhenNamed(int folder, const char* name) {
    const char* vanishing = std::getenv("VANISHING_FILE");
    if (folder == AT_FDCWD || vanishing == nullptr || std::strcmp(name, vanishing) != 0 ||
        hasVanished.exchange(true)) {
        return;
    }
    ::unlinkat(folder, name, 0);
}

int passOn(const char* symbol, int folder, const char* name, int flags, mode_t mode) {
    static std::atomic<OpenAt> next{nullptr};
    OpenAt function = next.load();
    if (function == nullptr) {
        function = reinterpret_cast<OpenAt>(::dlsym(RTLD_NEXT, symbol));
        next.store(function);
    }
    vanishWhenNamed(folder, name);
    return function(folder, name, flags, mode);
}

mode_t modeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" int openat(int folder, const char* name, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return passOn("openat", folder, name, flags, mode);
}

extern "C" int openat64(int folder, const char* name, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return passOn("openat64", folder, name, flags, mode);
}
