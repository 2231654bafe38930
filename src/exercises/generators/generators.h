#pragma once
// The problem generators of the exercise windows. Each fills one round of nine rows from the shared
// random generator, in a fixed order and count, and never reseeds it.
#include <array>
#include <string>

namespace kv::generators {

// Where a row's answer box stands: after the equals sign, or in place of one of the operands.
enum class Box { AfterEquals, InFirst, InSecond };

// One problem as the window shows it. Rows with a single problem label (chained and bracketed sums)
// carry the whole problem in `left` and leave `op` and `right` empty.
struct Row {
    std::string left;  // first operand label (empty where the answer box takes its place)
    std::string op;    // operator label
    std::string right; // second operand label (empty where the answer box takes its place)
    std::string sum;   // right-hand side after the equals sign; riddles only
    Box box = Box::AfterEquals;
    double result = 0; // the expected answer; typed text is compared with its plain text
};

using Round = std::array<Row, 9>;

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

} // namespace kv::generators
