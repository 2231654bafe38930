#pragma once
// The problem generators of the exercise windows. Each fills one round of nine rows from the shared
// random generator, in a fixed order and count, and never reseeds it.
#include "exercises/core/exercise_rules.h"

#include <functional>

namespace kv::exercises {

// Whole part of n times the next draw: 0 .. n-1. Computed exactly (a 24-bit draw times a small n
// fits a double), so it never reaches n.
int drawBelow(int n);

// Riddles: x + y or x - y (x, y in 0..9) with one operand hidden; 18 draws.
Round generateHadanka();

// Multiplication table: a x b, a and b in 0..9; 18 draws.
Round generateNasobilka();

// Sums and differences of a and b below n, minus only when a > b; 18 draws.
Round generateSums(int n);
inline Round generateMala() { return generateSums(10); }
inline Round generateVelka() { return generateSums(100); }

// Chained sums A op B op C op D + E, worked left to right, never below zero; 45 draws.
Round generateVelkecisla();

// Bracketed sums (A op B) op (C op D) + E, never below zero; 45 draws.
Round generateZatvorky();

// Forms without fixed sets draw every round afresh, at load and at each new round alike.
ProblemSource generatedEachRound(std::function<Round()> generate);

} // namespace kv::exercises
