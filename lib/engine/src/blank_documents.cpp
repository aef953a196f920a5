// New documents of empty pages.
#include <cmath>

#include "quirelet/engine/new_documents.hpp"
#include "quirelet/organize/page_ops.hpp"

namespace quirelet::engine {
namespace {

constexpr double kMinSide = 3;
constexpr double kMaxSide = 14400;

bool usable_side(double side) {
  return std::isfinite(side) && side >= kMinSide && side <= kMaxSide;
}

}  // namespace

std::expected<base::SharedBytes, EngineError> create_blank_document(const std::function<std::uint64_t()>& clock,
                                                                    std::uint64_t count, double width, double height) {
  if (count == 0 || !usable_side(width) || !usable_side(height)) {
    return std::unexpected(EngineError::Edit{{"invalid page size or count"}});
  }
  cos::CosDocument document = cos::CosDocument::create();
  for (std::uint64_t i = 0; i < count; ++i) {
    auto added = organize::insert_blank_page(document, i, width, height);
    if (!added) return std::unexpected(EngineError::Organize{{added.error().describe()}});
  }
  return save_new_document(clock, document);
}

}  // namespace quirelet::engine
