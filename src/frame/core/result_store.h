#pragma once
// What each exercise set scored in this run: written by the exercises as they grade, read by the
// report card. Lives for the whole run and is not saved.
#include <cstdint>
#include <optional>

namespace kv::frame {

struct ResultStore {
    // Percentage of right answers, 0..100. Empty until the exercise has graded with at least one
    // right answer, which is not the same as 0.
    std::optional<double> VysledokDelenie;
    std::optional<double> VysledokMala;
    std::optional<double> VysledokNasobilka;
    std::optional<double> VysledokVelka;
    std::optional<double> VysledokVelkecisla;
    std::optional<double> VysledokZatvorky;
    // The riddles keep a whole percentage.
    std::int16_t VysledokHadanka = 0;
};

// The program's one store. Tests start from a clean one with `kv::results() = {};`.
ResultStore& results();

} // namespace kv::frame
