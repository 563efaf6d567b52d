# The Windows build's codecs: GDCM with its bundled IJG (8, 12 and 16-bit JPEG, lossless
# included), CharLS and OpenJPEG code, built statically for MinGW-w64 from Debian's source
# package by scripts/build-gdcm-mingw into build/third-party/gdcm-mingw. Its own CMake files
# give the libraries in link order with the Windows libraries they need (ws2_32, rpcrt4).
set(PELORIN_GDCM_MINGW_DIR ${PROJECT_SOURCE_DIR}/build/third-party/gdcm-mingw CACHE PATH
    "Static GDCM for MinGW-w64, as scripts/build-gdcm-mingw installs it")
# The toolchain roots every search in MinGW's folder; this one lies outside it.
find_package(GDCM CONFIG QUIET PATHS ${PELORIN_GDCM_MINGW_DIR}/lib/gdcm-3.0
             NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT GDCM_FOUND)
  message(FATAL_ERROR "no static GDCM for MinGW-w64 in ${PELORIN_GDCM_MINGW_DIR}: run "
                      "scripts/build-gdcm-mingw first (scripts/test-windows runs it)")
endif()
target_include_directories(pelorin_codecs SYSTEM INTERFACE ${GDCM_INCLUDE_DIRS})
target_link_libraries(pelorin_codecs INTERFACE gdcmMSFF)
set(PELORIN_HAS_CODECS ON)
