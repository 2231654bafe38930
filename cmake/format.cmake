# Formats the C++ files git tracks under src/, tests/, bench/ and tools/ with the repository's
# .clang-format. Run from the top of the tree: `cmake -P cmake/format.cmake` (what `make format` does);
# with -DCHECK=ON it only reports the files that are not formatted and fails if there are any.
find_program(CLANG_FORMAT NAMES clang-format clang-format-14 REQUIRED)
find_package(Git REQUIRED QUIET)
execute_process(COMMAND ${GIT_EXECUTABLE} ls-files -- "src/*.cpp" "src/*.h" "tests/*.cpp" "tests/*.h"
                        "bench/*.cpp" "bench/*.h" "tools/*.cpp" "tools/*.h"
                WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/..
                OUTPUT_VARIABLE tracked OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" files "${tracked}")
if(NOT files)
  return()
endif()
if(CHECK)
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
                  WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/.. RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Some files are not formatted: run make format")
  endif()
else()
  execute_process(COMMAND ${CLANG_FORMAT} -i ${files}
                  WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/.. COMMAND_ERROR_IS_FATAL ANY)
endif()
