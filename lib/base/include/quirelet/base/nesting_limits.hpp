#pragma once
// How deeply arrays and dictionaries may nest inside one another in each reader of PDF syntax.
// The hazard is one (nesting deep enough to exhaust the stack of a recursive reader); the three
// readers have different jobs, so their limits differ on purpose and stand here side by side.
#include <cstdint>

namespace quirelet::base {

// The object layer, which reads what an edit may write back: one level more fails with
// "nesting too deep", and the writer never produces deeper objects than it read.
inline constexpr unsigned kObjectLayerNesting = 128;
// The renderer's reader, which only draws: it accepts more, then refuses rather than recursing on.
inline constexpr int kRendererNesting = 256;
// The tolerant reader of damaged files, which spends a budget of nested reads per object so that
// a scan over garbage stays shallow.
inline constexpr std::uint32_t kTolerantReaderNesting = 100;

}  // namespace quirelet::base
