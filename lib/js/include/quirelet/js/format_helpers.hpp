#pragma once
// Small pieces of `util.printd` and `util.printx`: numbers of a date format and characters in a
// case mode.
#include <cstdint>
#include <string>

namespace quirelet::js {

// Appends the value in decimal: plain for a run length of 0 or 1, zero-filled to two
// characters (the sign counting in the width) for 2 or more.
void push_date_number(std::string& out, std::int64_t value, std::size_t run_length);
// Appends the character: mode -1 its full lower-case mapping, 1 its full upper-case mapping,
// any other mode unchanged.
void push_char_in_case(std::string& out, char32_t character, std::int32_t mode);

}  // namespace quirelet::js
