/*
 * Asks /proc for the open descriptor's name and, where that fails, resolves the given path and
 * checks that it is still the same file.
 */
#include "platform/final_path.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace pelorin {

NativeText finalPathOf(int descriptor, const NativeText& path) {
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    NativeText named(4096, '\0');
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), named.data(), named.size());
        if (length < 0) {
            break;
        }
        // readlink cuts a long name without saying so: 4096 units in a buffer of 4096 may be
        // incomplete, so it is read again into 8192.
        if (static_cast<std::size_t>(length) < named.size()) {
            named.resize(static_cast<std::size_t>(length));
            return named;
        }
        named.resize(named.size() * 2);
    }
    // No /proc: the real path of `path`, taken only where it names the open file itself.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    struct stat opened {};
    struct stat found {};
    // Another file may have taken the path since the opening; device and inode together show
    // whether it did.
    if (!resolved || ::fstat(descriptor, &opened) != 0 || ::stat(resolved.get(), &found) != 0 ||
        opened.st_dev != found.st_dev || opened.st_ino != found.st_ino) {
        return {};
    }
    return NativeText(resolved.get());
}

}  // namespace pelorin
