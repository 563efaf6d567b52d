# Pelorin's licence and the notices of the libraries linked into its programs travel with the
# programs: installed with them and, for Windows, where a user copies the .exe files as they
# are, also copied next to each built program and installed in the same folder.
set(pelorin_notices ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt)
set(pelorin_programs pelorin-convert)
if(TARGET Pelorin)
  list(APPEND pelorin_programs Pelorin)
endif()

include(GNUInstallDirs)
install(TARGETS ${pelorin_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(WIN32)
  set(PELORIN_NOTICES_DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(copies)
  foreach(program IN LISTS pelorin_programs)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different ${pelorin_notices}
         $<TARGET_FILE_DIR:${program}>)
  endforeach()
  add_custom_target(pelorin_notices ALL ${copies} VERBATIM)
  foreach(program IN LISTS pelorin_programs)
    add_dependencies(${program} pelorin_notices)
  endforeach()
else()
  set(PELORIN_NOTICES_DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES ${pelorin_notices} DESTINATION ${PELORIN_NOTICES_DESTINATION})
