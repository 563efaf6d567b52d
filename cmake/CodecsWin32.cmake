# The Windows build's codecs: the static libraries bundled with GDCM (IJG 8, 12 and 16-bit JPEG,
# lossless included; CharLS 2.0; OpenJPEG 2.3), built for MinGW-w64 from Debian's source package
# by scripts/build-gdcm-mingw into build/third-party/gdcm-mingw. Only those are linked, none of
# GDCM's DICOM libraries.
set(PELORIN_GDCM_MINGW_DIR ${PROJECT_SOURCE_DIR}/build/third-party/gdcm-mingw CACHE PATH
    "Static GDCM for MinGW-w64, as scripts/build-gdcm-mingw installs it")
# The toolchain roots every search in MinGW's folder; this one lies outside it.
find_package(GDCM CONFIG QUIET PATHS ${PELORIN_GDCM_MINGW_DIR}/lib/gdcm-3.0
             NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT GDCM_FOUND)
  message(FATAL_ERROR "no static GDCM for MinGW-w64 in ${PELORIN_GDCM_MINGW_DIR}: run "
                      "scripts/build-gdcm-mingw first (scripts/test-windows runs it)")
endif()
# GDCM's OpenJPEG prefixes its names (gdcmopenjp2opj_...) by a header it does not install: the
# same renaming of the functions the decoder calls, written here.
set(opj_names_dir ${CMAKE_BINARY_DIR}/gdcm-openjpeg-names)
set(opj_names "")
foreach(name codec_set_threads create_decompress decode destroy_codec end_decompress image_destroy
             read_header set_default_decoder_parameters set_error_handler set_info_handler
             set_warning_handler setup_decoder stream_create stream_destroy
             stream_set_read_function stream_set_seek_function stream_set_skip_function
             stream_set_user_data stream_set_user_data_length)
  string(APPEND opj_names "#define opj_${name} gdcmopenjp2opj_${name}\n")
endforeach()
file(CONFIGURE OUTPUT ${opj_names_dir}/openjpeg_mangle.h
     CONTENT "#pragma once\n${opj_names}")
set(gdcm_headers ${PELORIN_GDCM_MINGW_DIR}/include/gdcm-3.0)
target_include_directories(pelorin_codecs SYSTEM INTERFACE
  ${gdcm_headers} ${gdcm_headers}/gdcmcharls ${gdcm_headers}/gdcmopenjpeg ${opj_names_dir})
target_compile_definitions(pelorin_codecs INTERFACE CHARLS_STATIC OPJ_STATIC)
target_link_libraries(pelorin_codecs INTERFACE gdcmjpeg8 gdcmjpeg12 gdcmjpeg16 gdcmcharls
                                               gdcmopenjp2)
set(PELORIN_HAS_CODECS ON)
