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
