# Cross build for 64-bit Windows with Debian's MinGW-w64. The -posix compilers carry the thread
# model that std::thread and the C++ runtime's locks need; Wine runs the test programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# Listing a test program's cases means running it through Wine. Doing that when ctest starts,
# not right after each link, keeps Wine out of the build, so the Wine prefix can be made while
# the build runs.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# GCC 12 reports overlapping copies inside std::string's insert and replace that cannot happen
# (a known false positive of that release); MinGW's inlining at -O2 makes it fire on plain
# string joins in the core.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
