#pragma once
// A shading as a Shading resource or a shading pattern's Shading entry names it.
#include <memory>

#include "quirelet/pdf-interpret/shading.hpp"
#include "quirelet/pdf-syntax/object.hpp"

namespace quirelet::pdf_interpret {

// `object` (a shading dictionary or stream) read by read_shading_dict; null when it is neither
// or the shading is unusable. A dictionary's shading, or its failure, is kept in `cache` under
// its source text and handed out again for the same text.
[[nodiscard]] std::shared_ptr<const Shading> load_shading_object(const pdf_syntax::SyntaxObject& object,
                                                                 const std::shared_ptr<SharedValueCache>& cache);

}  // namespace quirelet::pdf_interpret
