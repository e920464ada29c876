#pragma once
// What a hold tick writes, in writing order: each field of the character record with the
// HeldValues column it takes its value from.

#include "link/MemoryLayout.h"

#include <array>

namespace velmor {

struct HoldField {
    mdlvr::layout::Field field;
    int column;
};

// The protagonist's hold writes both words of every combat pair, and the current life and
// power into their second words too.
inline constexpr std::array<HoldField, 23> ProtagonistHoldFields{{
    {mdlvr::layout::Field::Skills, 13},   {mdlvr::layout::Field::LifeCur, 1},
    {mdlvr::layout::Field::LifeCur2, 1},  {mdlvr::layout::Field::LifeMax, 2},
    {mdlvr::layout::Field::PowerCur, 3},  {mdlvr::layout::Field::PowerCur2, 3},
    {mdlvr::layout::Field::PowerMax, 4},  {mdlvr::layout::Field::Attack, 5},
    {mdlvr::layout::Field::Attack2, 5},   {mdlvr::layout::Field::Defense, 6},
    {mdlvr::layout::Field::Defense2, 6},  {mdlvr::layout::Field::Hit, 7},
    {mdlvr::layout::Field::Hit2, 7},      {mdlvr::layout::Field::Dodge, 8},
    {mdlvr::layout::Field::Dodge2, 8},    {mdlvr::layout::Field::Speed, 9},
    {mdlvr::layout::Field::Speed2, 9},    {mdlvr::layout::Field::Luck, 10},
    {mdlvr::layout::Field::Luck2, 10},    {mdlvr::layout::Field::Move, 11},
    {mdlvr::layout::Field::Move2, 11},    {mdlvr::layout::Field::Insight, 12},
    {mdlvr::layout::Field::Insight2, 12},
}};

// A member's hold writes only the second word of each combat pair: the word the member panel
// shows.
inline constexpr std::array<HoldField, 15> MemberHoldFields{{
    {mdlvr::layout::Field::LifeCur, 1},
    {mdlvr::layout::Field::LifeCur2, 1},
    {mdlvr::layout::Field::LifeMax, 2},
    {mdlvr::layout::Field::PowerCur, 3},
    {mdlvr::layout::Field::PowerCur2, 3},
    {mdlvr::layout::Field::PowerMax, 4},
    {mdlvr::layout::Field::Attack2, 5},
    {mdlvr::layout::Field::Defense2, 6},
    {mdlvr::layout::Field::Hit2, 7},
    {mdlvr::layout::Field::Dodge2, 8},
    {mdlvr::layout::Field::Speed2, 9},
    {mdlvr::layout::Field::Luck2, 10},
    {mdlvr::layout::Field::Move2, 11},
    {mdlvr::layout::Field::Insight2, 12},
    {mdlvr::layout::Field::Skills, 13},
}};

} // namespace velmor
