# Helpers that declare the deliverables and their tests.
#
#   win16_library(NAME KGCAPTR1 FILE KGCAPTR1.DLL SOURCES ... [RC file.rc] [LIBS ...])
#   win16_program(NAME KGMAKER SOURCES ... [RC file.rc] [LIBS ...])
#   win16_tests(NAME capture_tests SOURCES ... [LIBS ...])
#
# A library is a shared object whose file name is its Windows name; the
# kernel loads it by DOS path and reads its export table and resources.
# The resource script is compiled by tools/rc into a source file that
# defines the module's resource table; a module without a script gets an
# empty table.

function(win16_resources target module rcfile)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${module}_resources.cpp)
  if(rcfile)
    get_filename_component(rcabs ${rcfile} ABSOLUTE)
    get_filename_component(rcdir ${rcabs} DIRECTORY)
    # Files a script pulls in (bitmaps, cursors) reach the depfile.
    add_custom_command(
      OUTPUT ${out}
      COMMAND win16rc --module ${module} --output ${out} --depfile ${out}.d ${rcabs}
      DEPENDS win16rc ${rcabs}
      DEPFILE ${out}.d
      WORKING_DIRECTORY ${rcdir}
      COMMENT "Compiling resources of ${module}")
  else()
    add_custom_command(
      OUTPUT ${out}
      COMMAND win16rc --module ${module} --output ${out}
      DEPENDS win16rc
      COMMENT "Empty resource table of ${module}")
  endif()
  target_sources(${target} PRIVATE ${out})
endfunction()

function(win16_library)
  cmake_parse_arguments(A "" "NAME;FILE;RC" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_library(${A_NAME} SHARED ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE win16 ${A_LIBS})
  target_compile_definitions(${A_NAME} PRIVATE WIN16_MODULE_NAME=${A_NAME})
  set_target_properties(${A_NAME} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME ${A_FILE}
    LIBRARY_OUTPUT_DIRECTORY ${WIN16_MODULE_DIR})
  win16_resources(${A_NAME} ${A_NAME} "${A_RC}")
  if(A_DEPENDS)
    add_dependencies(${A_NAME} ${A_DEPENDS})
  endif()
endfunction()

function(win16_program)
  cmake_parse_arguments(A "" "NAME;RC" "SOURCES;LIBS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE win16 ${A_LIBS})
  target_compile_definitions(${A_NAME} PRIVATE WIN16_MODULE_NAME=${A_NAME})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WIN16_MODULE_DIR})
  win16_resources(${A_NAME} ${A_NAME} "${A_RC}")
endfunction()

function(win16_tests)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE win16 win16_testing GTest::gtest GTest::gtest_main ${A_LIBS})
  target_compile_definitions(${A_NAME} PRIVATE
    WIN16_MODULE_DIR="${WIN16_MODULE_DIR}"
    WIN16_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    WIN16_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  if(A_DEPENDS)
    add_dependencies(${A_NAME} ${A_DEPENDS})
  endif()
  gtest_discover_tests(${A_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
