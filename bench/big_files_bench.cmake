# Files that could hold the program up (Google Benchmark): the largest maze opened and walked, the
# puzzle's best times with a best-times file of 100 MB.
add_executable(kvadrik_bench_big_files ${CMAKE_CURRENT_LIST_DIR}/big_files_bench.cpp)
target_link_libraries(kvadrik_bench_big_files PRIVATE kvadrik_bench_widgets_main kvadrik_maze_forms kvadrik_puzzle_forms
                      benchmark::benchmark Qt6::Test)
set_target_properties(kvadrik_bench_big_files PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
