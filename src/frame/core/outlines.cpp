/*
 * Holds the borderless windows' outlines as constant vertex arrays and hands them out as Outline
 * values. The main menu's and the report card's lists end on their first point; the book's ends on
 * a point beside its first.
 */
#include "frame/core/outlines.h"

#include <array>

namespace kv::frame {
namespace {

constexpr std::array<Vertex, 6> kUvod{{{0, 0}, {241, 0}, {241, 276}, {2, 275}, {1, 276}, {0, 0}}};

constexpr std::array<Vertex, 5> kVysvedcenie{{{6, 3}, {357, 3}, {357, 458}, {6, 458}, {6, 3}}};

constexpr std::array<Vertex, 35> kKniha{{
    {10, 6},   {26, 5},    {30, 7},    {250, 7},   {251, 8},   {253, 5},   {258, 10},
    {262, 10}, {262, 11},  {283, 11},  {287, 9},   {288, 6},   {291, 6},   {291, 8},
    {512, 8},  {514, 7},   {531, 7},   {531, 25},  {529, 26},  {528, 422}, {530, 423},
    {531, 438}, {529, 440}, {519, 441}, {516, 439}, {516, 498}, {27, 498},  {27, 443},
    {15, 443}, {11, 441},  {9, 439},   {8, 424},   {10, 422},  {11, 6},    {26, 6},
}};

} // namespace

Outline uvodOutline() { return kUvod; }
Outline vysvedcenieOutline() { return kVysvedcenie; }
Outline knihaOutline() { return kKniha; }

} // namespace kv::frame
