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
  # Debian's packages: GDCM's bundled IJG libraries (8, 12 and 16-bit JPEG, lossless included;
  # libgdcm-dev), CharLS (libcharls-dev) and OpenJPEG (libopenjp2-7-dev), linked by themselves:
  # none of GDCM's DICOM libraries, whose start-up builds a data dictionary in every run.
  find_path(PELORIN_IJG_INCLUDE_DIR gdcmjpeg/8/jpeglib.h PATH_SUFFIXES gdcm-3.0)
  find_library(PELORIN_IJG8_LIBRARY gdcmjpeg8)
  find_library(PELORIN_IJG12_LIBRARY gdcmjpeg12)
  find_library(PELORIN_IJG16_LIBRARY gdcmjpeg16)
  find_path(PELORIN_CHARLS_INCLUDE_DIR charls.h PATH_SUFFIXES CharLS)
  find_library(PELORIN_CHARLS_LIBRARY CharLS charls)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(OPENJPEG QUIET IMPORTED_TARGET libopenjp2)
  endif()
  if(PELORIN_IJG_INCLUDE_DIR AND PELORIN_IJG8_LIBRARY AND PELORIN_IJG12_LIBRARY
     AND PELORIN_IJG16_LIBRARY AND PELORIN_CHARLS_INCLUDE_DIR AND PELORIN_CHARLS_LIBRARY
     AND OPENJPEG_FOUND)
    target_include_directories(pelorin_codecs SYSTEM INTERFACE ${PELORIN_IJG_INCLUDE_DIR}
                                                               ${PELORIN_CHARLS_INCLUDE_DIR})
    target_link_libraries(pelorin_codecs INTERFACE
      ${PELORIN_IJG8_LIBRARY} ${PELORIN_IJG12_LIBRARY} ${PELORIN_IJG16_LIBRARY}
      ${PELORIN_CHARLS_LIBRARY} PkgConfig::OPENJPEG)
    set(PELORIN_HAS_CODECS ON)
  else()
    message(WARNING "the codec libraries were not found (libgdcm-dev, libcharls-dev, "
                    "libopenjp2-7-dev): compressed series will be refused")
  endif()
endif()
