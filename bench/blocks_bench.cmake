# Falling blocks: the processor cost of a running game, and whole games on virtual time.
add_executable(kvadrik_bench_blocks ${CMAKE_CURRENT_LIST_DIR}/blocks_bench.cpp)
target_link_libraries(kvadrik_bench_blocks PRIVATE kvadrik_bench_widgets_main kvadrik_blocks_forms benchmark::benchmark)
set_target_properties(kvadrik_bench_blocks PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
