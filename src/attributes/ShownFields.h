#pragma once
// What the held boxes show of a character: the thirteen fields of HeldValues columns 1..13, in
// column order, as the game holds them (unsigned; Skills may be wider than a held value).

#include "HeldValues.h"

#include <array>
#include <cstdint>

namespace velmor {

using ShownFields = std::array<std::uint32_t, HeldValues::Columns>;

} // namespace velmor
