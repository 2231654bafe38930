# Football's computer opponent (Google Benchmark): whole simulated matches per level.
add_executable(kvadrik_bench_football_ai football_ai_bench.cpp)
target_link_libraries(kvadrik_bench_football_ai PRIVATE kvadrik_football_core benchmark::benchmark)
set_target_properties(kvadrik_bench_football_ai PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
