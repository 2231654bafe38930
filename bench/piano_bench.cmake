# Piano figures: key event to the key drawn, opening and closing the window, the built-in synth's
# cost for a chord.
add_executable(kvadrik_bench_piano ${CMAKE_CURRENT_LIST_DIR}/piano_bench.cpp)
target_link_libraries(kvadrik_bench_piano PRIVATE kvadrik_bench_widgets_main kvadrik_piano_forms kvadrik_audio benchmark::benchmark Qt6::Test)
set_target_properties(kvadrik_bench_piano PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
