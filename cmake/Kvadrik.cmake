# Shared build helpers.

# The warnings of our own code; -Werror is added with KVADRIK_WERROR.
set(KVADRIK_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow)

# kvadrik_own_code_options(folder [WARNINGS] [DEFINITIONS ...])
# Gives every library and executable defined under `folder` of the source tree (src, tests) the
# warning flags and the compile definitions. Called at the end of the top-level CMakeLists.txt, so a
# subsystem's own CMakeLists.txt needs nothing for it.
function(kvadrik_own_code_options folder)
  cmake_parse_arguments(O "WARNINGS" "" "DEFINITIONS" ${ARGN})
  set(pending ${CMAKE_SOURCE_DIR})
  while(pending)
    list(POP_FRONT pending dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
    if(NOT dir MATCHES "^${CMAKE_SOURCE_DIR}/${folder}(/|$)")
      continue()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      if(O_WARNINGS)
        target_compile_options(${target} PRIVATE ${KVADRIK_WARNING_FLAGS})
        if(KVADRIK_WERROR)
          target_compile_options(${target} PRIVATE -Werror)
        endif()
      endif()
      if(O_DEFINITIONS)
        target_compile_definitions(${target} PRIVATE ${O_DEFINITIONS})
      endif()
    endforeach()
  endwhile()
endfunction()

# kvadrik_add_test(NAME n SOURCES ... [LIBS ...] [GUI])
# One GoogleTest binary registered with CTest, run with a HOME and XDG folders of its own (made by
# tests/support/run_isolated.sh).
#   without GUI: label "unit". A plain GoogleTest main with no QApplication and no QT_QPA_PLATFORM:
#                the test must pass with no display (it may still use Qt Core).
#   with GUI:    label "widget". The main creates a QApplication on Qt's offscreen platform with a
#                1024 x 768 screen.
# `ctest -L unit` runs the rules alone in seconds; the end-to-end tests carry "e2e", the quality
# gates "quality".
function(kvadrik_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set(env "KVADRIK_BIN_DIR=${KVADRIK_BIN_DIR}" "KVADRIK_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(T_GUI)
    set(main kvadrik_test_main_gui)
    set(label widget)
    list(APPEND env "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/support/screen-1024x768.json")
  else()
    set(main kvadrik_test_main)
    set(label unit)
  endif()
  target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gmock ${main} ${T_LIBS})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${T_NAME}
           COMMAND ${CMAKE_SOURCE_DIR}/tests/support/run_isolated.sh $<TARGET_FILE:${T_NAME}>)
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" LABELS ${label} TIMEOUT 300)
endfunction()

# kvadrik_generate_data(TOOL tool OUTPUT file [ARGS ...] [DEPENDS ...])
# Runs one of our generator tools (tools/) at build time; the file lands beside the binary, in the
# program's folder where it reads it, and is installed with it.
function(kvadrik_generate_data)
  cmake_parse_arguments(G "" "TOOL;OUTPUT" "ARGS;DEPENDS" ${ARGN})
  set(out ${KVADRIK_BIN_DIR}/${G_OUTPUT})
  add_custom_command(OUTPUT ${out}
    COMMAND $<TARGET_FILE:${G_TOOL}> ${G_ARGS} ${out}
    DEPENDS ${G_TOOL} ${G_DEPENDS}
    COMMENT "Generating ${G_OUTPUT}" VERBATIM)
  string(MAKE_C_IDENTIFIER "data_${G_OUTPUT}" tgt)
  add_custom_target(${tgt} ALL DEPENDS ${out})
  install(FILES ${out} DESTINATION ${KVADRIK_DATA_INSTALL_DIR})
endfunction()
