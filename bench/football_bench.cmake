# Football: a whole match simulated, one second of a live match in its window.
add_executable(kvadrik_bench_football football_bench.cpp)
target_link_libraries(kvadrik_bench_football PRIVATE kvadrik_bench_widgets_main kvadrik_football_forms benchmark::benchmark)
set_target_properties(kvadrik_bench_football PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
