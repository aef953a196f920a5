#pragma once
// The PDF/A conversion's repairs of single objects: actions, annotation flags, multimedia
// annotations, image interpolation and alternates, embedded-file relationships.
#include <cstdint>
#include <expected>

#include "quirelet/cos/document.hpp"

namespace quirelet::preflight {

struct ConversionCounts {
  std::uint64_t actions = 0;
  std::uint64_t print_flags = 0;
  std::uint64_t images = 0;
  std::uint64_t multimedia = 0;
  std::uint64_t relationships = 0;
};

// An action entry as found: a missing target counts as forbidden, a dictionary by its /S.
[[nodiscard]] bool is_forbidden_action(const cos::CosDocument& doc, const cos::CosObject& value);
// NotDictionary of a page that lists a multimedia annotation but is no dictionary.
[[nodiscard]] std::expected<void, cos::CosError> sweep_objects(cos::CosDocument& doc, bool pdfa3,
                                                               ConversionCounts& counts);
// Replaces every forbidden action object by null.
void null_forbidden_actions(cos::CosDocument& doc, ConversionCounts& counts);

}  // namespace quirelet::preflight
