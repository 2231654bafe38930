# Sound figures rendered offline: the synth and the mixer for a chord, the tune and two effects,
# and the SoundFont's load time.
add_executable(kvadrik_bench_sound_engine ${CMAKE_CURRENT_LIST_DIR}/sound_engine_bench.cpp)
target_link_libraries(kvadrik_bench_sound_engine PRIVATE kvadrik_audio benchmark::benchmark)
target_compile_definitions(kvadrik_bench_sound_engine PRIVATE KVADRIK_BENCH_BIN_DIR="${KVADRIK_BIN_DIR}")
set_target_properties(kvadrik_bench_sound_engine PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
