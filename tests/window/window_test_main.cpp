// The UI test program: starts Pelorin.exe from temporary folders and drives its real window.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "tests/window/window_driver.h"

int main(int argc, char** argv) {
    // Wine gives the console CRLF line ends; untranslated output keeps ctest's log clean.
    _setmode(_fileno(stdout), _O_BINARY);
    testing::InitGoogleTest(&argc, argv);
    pelorin::window_test::parkPointer();
    return RUN_ALL_TESTS();
}
