# Result store, grade bands, report card and floating clock (included by this folder's CMakeLists.txt).
list(APPEND FRAME_CORE_EXTRA
  ${CMAKE_CURRENT_LIST_DIR}/result_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grades.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outlines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hodiny_core.cpp)
list(APPEND FRAME_FORMS_EXTRA
  ${CMAKE_CURRENT_LIST_DIR}/vysvedcenie.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hodiny.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_clock_report.cpp)
# The clock's outline is traced from its picture and built with the pictures.
if(TARGET kvadrik_clock_outline)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/hodiny.cpp PROPERTIES COMPILE_DEFINITIONS KVADRIK_HAVE_CLOCK_OUTLINE)
endif()
