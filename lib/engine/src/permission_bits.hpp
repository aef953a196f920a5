#pragma once
// The bits of a document's permission value (/P) that decide what a user opening it with the user
// password may change.
#include <cstdint>

namespace quirelet::engine::permission_bits {

inline constexpr std::uint32_t kModify = 0x8;
inline constexpr std::uint32_t kAnnotate = 0x20;
inline constexpr std::uint32_t kFillForms = 0x100;
inline constexpr std::uint32_t kAssemble = 0x400;
// Print, modify, copy, annotate, fill forms, extract for accessibility, assemble, print well.
inline constexpr std::uint32_t kEverything = 0xf3c;

}  // namespace quirelet::engine::permission_bits
