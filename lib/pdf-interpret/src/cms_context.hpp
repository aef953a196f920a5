#pragma once
// The colour-management library context this layer works in: created once, with an error
// handler that keeps the library quiet (failures come back to us as null handles or failed
// transforms, which the callers turn into their own results).
#include <lcms2.h>

namespace quirelet::pdf_interpret {

[[nodiscard]] cmsContext cms_context() noexcept;

// Transforms shared between threads must not keep a per-transform cache.
inline constexpr cmsUInt32Number kCmsTransformFlags = cmsFLAGS_NOCACHE;

}  // namespace quirelet::pdf_interpret
