# zlib inflates deflated data sets in dicom/: Debian's zlib1g-dev natively, libz-mingw-w64-dev
# for the Windows build, whose import library would make the programs need zlib1.dll: there the
# static libz.a.
if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)

# The codec libraries that decode compressed (encapsulated) pixel data, as one target,
# pelorin_codecs, which pixels/ links. PELORIN_HAS_CODECS tells whether it holds decoders: a build
# without them still builds pixels/, whose compressed series then stay refused.
add_library(pelorin_codecs INTERFACE)
set(PELORIN_HAS_CODECS OFF)

if(WIN32)
  # The Windows build links a static GDCM built from Debian's source package by the project's
  # scripts (scripts/build-gdcm-mingw).
  include(${CMAKE_CURRENT_LIST_DIR}/CodecsWin32.cmake)
else()
  # Debian's libgdcm-dev: GDCM's codec layer with its bundled IJG code (8, 12 and 16-bit JPEG,
  # lossless included), CharLS for JPEG-LS and OpenJPEG for JPEG 2000.
  find_package(GDCM QUIET)
  if(GDCM_FOUND)
    target_include_directories(pelorin_codecs SYSTEM INTERFACE ${GDCM_INCLUDE_DIRS})
    target_link_libraries(pelorin_codecs INTERFACE gdcmMSFF)
    set(PELORIN_HAS_CODECS ON)
  else()
    message(WARNING "GDCM not found (libgdcm-dev): compressed series will be refused")
  endif()
endif()
