# Sliding puzzle figures (Google Benchmark): shuffles, the caption clock, tile presses in the window.
add_executable(kvadrik_bench_puzzle puzzle_bench.cpp)
target_link_libraries(kvadrik_bench_puzzle PRIVATE kvadrik_bench_widgets_main kvadrik_puzzle_forms benchmark::benchmark Qt6::Test)
set_target_properties(kvadrik_bench_puzzle PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
