// Snap geometry of arbitrary page content: the bytes are the content stream of a page that also
// names itself as a form, so nesting and recursion are reached. The geometry must stay within
// its limits and its points finite, and snapping in it must not fail for a valid request.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "content_page.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/measure/snapping.hpp"

using namespace quirelet;
using fuzz::page_drawing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  const cos::CosDocument doc = page_drawing({data, size});
  const auto geometry = measure::collect_snap_geometry(doc, 0);
  if (!geometry) __builtin_trap();
  if (geometry->segments.size() > measure::kSnapMaxSegments) __builtin_trap();
  if (geometry->endpoints.size() + geometry->midpoints.size() > measure::kSnapMaxPoints) __builtin_trap();
  for (const measure::SnapSegment& s : geometry->segments) {
    if (!measure::within_geometry_limits(s.start) || !measure::within_geometry_limits(s.end)) __builtin_trap();
  }
  const auto snapped = measure::snap_point(*geometry, {100, 100}, 50, {});
  if (!snapped) __builtin_trap();
  if (*snapped && !((*snapped)->distance <= 50)) __builtin_trap();
  return 0;
}
