/*
 * Creates a directory of its own for a test under the system's temporary folder and removes it
 * with its contents when the object goes.
 */
#include "tests/support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <random>
#include <system_error>

namespace pelorin::test {

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (;;) {
        auto name = "pelorin-test-" + std::to_string(device()) + "-" + std::to_string(stamp) + "-" +
                    std::to_string(counter++);
        path_ = std::filesystem::temp_directory_path() / name;
        // False means the directory already exists, so the next counter value is tried; other
        // errors throw and end the loop.
        if (std::filesystem::create_directory(path_)) {
            return;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken rights away from the directory, which would block its removal. The
    // error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace pelorin::test
