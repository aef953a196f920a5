/*
 * Expands the listed run and mode codes into arrays that a decoder indexes with the next bits of
 * its input, so one lookup gives both a code's meaning and how many bits to consume. Every code
 * fills all the slots whose leading bits equal it; that works because no code is a prefix of
 * another. The white and black tables each combine their own codes with the shared extended
 * make-up codes, while the mode table uses a narrower entry layout. A zero entry means that no
 * listed code starts with those bits.
 */
#pragma once
// Private to lib/filters: the code tables of T.4 / T.6 and the single-level lookup tables
// built from them at compile time.
#include <array>
#include <cstddef>
#include <cstdint>

namespace quirelet::filters::ccitt {

// Leading zeros belong to a code, so `bits` means nothing without `length`: among the white codes
// 0x35 is run 0 in 8 bits (00110101) but run 15 in 6 bits (110101).
struct RunCode {
  std::uint16_t bits;  // the code, right-aligned
  std::uint8_t length;
  // Values from 64 up are only part of a run, which a terminating code completes: a white run of
  // 70 is 11011 (64) followed by 1110 (6).
  std::uint16_t run;
};

// Terminating codes (runs 0-63) and make-up codes (multiples of 64) of white runs.
inline constexpr RunCode kWhiteCodes[] = {
    {0x35, 8, 0},    {0x7, 6, 1},     {0x7, 4, 2},     {0x8, 4, 3},     {0xB, 4, 4},     {0xC, 4, 5},
    {0xE, 4, 6},     {0xF, 4, 7},     {0x13, 5, 8},    {0x14, 5, 9},    {0x7, 5, 10},    {0x8, 5, 11},
    {0x8, 6, 12},    {0x3, 6, 13},    {0x34, 6, 14},   {0x35, 6, 15},   {0x2A, 6, 16},   {0x2B, 6, 17},
    {0x27, 7, 18},   {0xC, 7, 19},    {0x8, 7, 20},    {0x17, 7, 21},   {0x3, 7, 22},    {0x4, 7, 23},
    {0x28, 7, 24},   {0x2B, 7, 25},   {0x13, 7, 26},   {0x24, 7, 27},   {0x18, 7, 28},   {0x2, 8, 29},
    {0x3, 8, 30},    {0x1A, 8, 31},   {0x1B, 8, 32},   {0x12, 8, 33},   {0x13, 8, 34},   {0x14, 8, 35},
    {0x15, 8, 36},   {0x16, 8, 37},   {0x17, 8, 38},   {0x28, 8, 39},   {0x29, 8, 40},   {0x2A, 8, 41},
    {0x2B, 8, 42},   {0x2C, 8, 43},   {0x2D, 8, 44},   {0x4, 8, 45},    {0x5, 8, 46},    {0xA, 8, 47},
    {0xB, 8, 48},    {0x52, 8, 49},   {0x53, 8, 50},   {0x54, 8, 51},   {0x55, 8, 52},   {0x24, 8, 53},
    {0x25, 8, 54},   {0x58, 8, 55},   {0x59, 8, 56},   {0x5A, 8, 57},   {0x5B, 8, 58},   {0x4A, 8, 59},
    {0x4B, 8, 60},   {0x32, 8, 61},   {0x33, 8, 62},   {0x34, 8, 63},   {0x1B, 5, 64},   {0x12, 5, 128},
    {0x17, 6, 192},  {0x37, 7, 256},  {0x36, 8, 320},  {0x37, 8, 384},  {0x64, 8, 448},  {0x65, 8, 512},
    {0x68, 8, 576},  {0x67, 8, 640},  {0xCC, 9, 704},  {0xCD, 9, 768},  {0xD2, 9, 832},  {0xD3, 9, 896},
    {0xD4, 9, 960},  {0xD5, 9, 1024}, {0xD6, 9, 1088}, {0xD7, 9, 1152}, {0xD8, 9, 1216}, {0xD9, 9, 1280},
    {0xDA, 9, 1344}, {0xDB, 9, 1408}, {0x98, 9, 1472}, {0x99, 9, 1536}, {0x9A, 9, 1600}, {0x18, 6, 1664},
    {0x9B, 9, 1728},
};

// Terminating and make-up codes of black runs.
inline constexpr RunCode kBlackCodes[] = {
    {0x37, 10, 0},    {0x2, 3, 1},      {0x3, 2, 2},      {0x2, 2, 3},      {0x3, 3, 4},      {0x3, 4, 5},
    {0x2, 4, 6},      {0x3, 5, 7},      {0x5, 6, 8},      {0x4, 6, 9},      {0x4, 7, 10},     {0x5, 7, 11},
    {0x7, 7, 12},     {0x4, 8, 13},     {0x7, 8, 14},     {0x18, 9, 15},    {0x17, 10, 16},   {0x18, 10, 17},
    {0x8, 10, 18},    {0x67, 11, 19},   {0x68, 11, 20},   {0x6C, 11, 21},   {0x37, 11, 22},   {0x28, 11, 23},
    {0x17, 11, 24},   {0x18, 11, 25},   {0xCA, 12, 26},   {0xCB, 12, 27},   {0xCC, 12, 28},   {0xCD, 12, 29},
    {0x68, 12, 30},   {0x69, 12, 31},   {0x6A, 12, 32},   {0x6B, 12, 33},   {0xD2, 12, 34},   {0xD3, 12, 35},
    {0xD4, 12, 36},   {0xD5, 12, 37},   {0xD6, 12, 38},   {0xD7, 12, 39},   {0x6C, 12, 40},   {0x6D, 12, 41},
    {0xDA, 12, 42},   {0xDB, 12, 43},   {0x54, 12, 44},   {0x55, 12, 45},   {0x56, 12, 46},   {0x57, 12, 47},
    {0x64, 12, 48},   {0x65, 12, 49},   {0x52, 12, 50},   {0x53, 12, 51},   {0x24, 12, 52},   {0x37, 12, 53},
    {0x38, 12, 54},   {0x27, 12, 55},   {0x28, 12, 56},   {0x58, 12, 57},   {0x59, 12, 58},   {0x2B, 12, 59},
    {0x2C, 12, 60},   {0x5A, 12, 61},   {0x66, 12, 62},   {0x67, 12, 63},   {0xF, 10, 64},    {0xC8, 12, 128},
    {0xC9, 12, 192},  {0x5B, 12, 256},  {0x33, 12, 320},  {0x34, 12, 384},  {0x35, 12, 448},  {0x6C, 13, 512},
    {0x6D, 13, 576},  {0x4A, 13, 640},  {0x4B, 13, 704},  {0x4C, 13, 768},  {0x4D, 13, 832},  {0x72, 13, 896},
    {0x73, 13, 960},  {0x74, 13, 1024}, {0x75, 13, 1088}, {0x76, 13, 1152}, {0x77, 13, 1216}, {0x52, 13, 1280},
    {0x53, 13, 1344}, {0x54, 13, 1408}, {0x55, 13, 1472}, {0x5A, 13, 1536}, {0x5B, 13, 1600}, {0x64, 13, 1664},
    {0x65, 13, 1728},
};

// Make-up codes shared by both colours, for runs of 1792 and more.
inline constexpr RunCode kExtendedMakeupCodes[] = {
    {0x8, 11, 1792},  {0xC, 11, 1856},  {0xD, 11, 1920},  {0x12, 12, 1984}, {0x13, 12, 2048},
    {0x14, 12, 2112}, {0x15, 12, 2176}, {0x16, 12, 2240}, {0x17, 12, 2304}, {0x1C, 12, 2368},
    {0x1D, 12, 2432}, {0x1E, 12, 2496}, {0x1F, 12, 2560},
};

// The two-dimensional mode codes.
enum class Mode : std::uint8_t { Invalid, Pass, Horizontal, V0, VR1, VR2, VR3, VL1, VL2, VL3 };

// As with runs, the length tells equal values apart: 0x1 is Pass in 4 bits, Horizontal in 3 and V0
// in 1.
struct ModeCode {
  std::uint8_t bits;
  std::uint8_t length;
  Mode mode;
};

inline constexpr ModeCode kModeCodes[] = {
    {0x1, 4, Mode::Pass}, {0x1, 3, Mode::Horizontal}, {0x1, 1, Mode::V0},  {0x3, 3, Mode::VR1}, {0x3, 6, Mode::VR2},
    {0x3, 7, Mode::VR3},  {0x2, 3, Mode::VL1},        {0x2, 6, Mode::VL2}, {0x2, 7, Mode::VL3},
};

// Each index width is at least the longest code put in its table, or the shift in the fill loops
// would wrap around. White's own codes end at 9 bits; the extended make-up codes need the 12.
inline constexpr unsigned kWhiteIndexBits = 12;
inline constexpr unsigned kBlackIndexBits = 13;
inline constexpr unsigned kModeIndexBits = 7;
// The end-of-line code of T.4, eleven zeros and a one, has no entry in the run tables: its bits
// look up as 0.
inline constexpr unsigned kEolBits = 12;

// A lookup entry: code length in bits 16-23, run in bits 0-15; 0 where no code starts.
template <std::size_t N>
constexpr void fill_runs(std::array<std::uint32_t, std::size_t{1} << N>& table, const RunCode* codes,
                         std::size_t count) {
  for (std::size_t c = 0; c < count; ++c) {
    const RunCode code = codes[c];
    // The bits after the code are free, so it owns 2^shift neighbouring slots. White run 2 is
    // 0111, four bits: with N = 12 the shift is 8, and slots 0x700 to 0x7FF all get 0x40002.
    const std::size_t shift = N - code.length;
    const std::size_t first = std::size_t{code.bits} << shift;
    for (std::size_t i = 0; i < (std::size_t{1} << shift); ++i) {
      table[first + i] = (std::uint32_t{code.length} << 16) | code.run;
    }
  }
}

// N has to be named by the caller, while M is deduced from the code list.
template <std::size_t N, std::size_t M>
constexpr std::array<std::uint32_t, std::size_t{1} << N> make_run_table(const RunCode (&codes)[M]) {
  // The zeroed start matters: slots that no code fills must read as 0.
  std::array<std::uint32_t, std::size_t{1} << N> table{};
  fill_runs<N>(table, codes, M);
  // These codes start with seven zero bits, which no white or black code does, so neither fill
  // overwrites the other.
  fill_runs<N>(table, kExtendedMakeupCodes, std::size(kExtendedMakeupCodes));
  return table;
}

inline constexpr auto kWhiteTable = make_run_table<kWhiteIndexBits>(kWhiteCodes);
// A run of 0 still gives a nonzero entry, because the length is stored too: black run 0 (0x37, 10
// bits) puts 0xA0000 in slots 0x1B8 to 0x1BF.
inline constexpr auto kBlackTable = make_run_table<kBlackIndexBits>(kBlackCodes);

// A mode entry: code length in bits 8-15, the Mode in bits 0-7.
constexpr std::array<std::uint16_t, std::size_t{1} << kModeIndexBits> make_mode_table() {
  std::array<std::uint16_t, std::size_t{1} << kModeIndexBits> table{};
  for (const ModeCode code : kModeCodes) {
    const std::size_t shift = kModeIndexBits - code.length;
    const std::size_t first = std::size_t{code.bits} << shift;
    for (std::size_t i = 0; i < (std::size_t{1} << shift); ++i) {
      // VR1 is 011, so it fills slots 0x30 to 0x3F with 0x304: length 3, mode 4.
      table[first + i] = static_cast<std::uint16_t>((code.length << 8) | static_cast<std::uint8_t>(code.mode));
    }
  }
  return table;
}

// Unfilled slots read as length 0 and Mode::Invalid, so a caller must test the mode before it
// skips by the length.
inline constexpr auto kModeTable = make_mode_table();

}  // namespace quirelet::filters::ccitt
