# Maze figures: reading the largest maze file, drawing the shipped maze, one step of the figure,
# a screenful of the largest maze.
add_executable(kvadrik_bench_maze ${CMAKE_CURRENT_LIST_DIR}/maze_bench.cpp)
target_link_libraries(kvadrik_bench_maze PRIVATE kvadrik_bench_widgets_main kvadrik_maze_forms benchmark::benchmark)
set_target_properties(kvadrik_bench_maze PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
