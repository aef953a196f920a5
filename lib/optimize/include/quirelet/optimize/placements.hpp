#pragma once
// Where the pages draw each image: the lowest resolution (pixels per inch along the image's less
// densely drawn side) over every placement, directly or through nested form XObjects. That
// value decides whether the image is downsampled and to what size.
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quirelet/content/geometry.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"

namespace quirelet::optimize {

using ImagePlacementMap = std::unordered_map<cos::ObjectId, double, cos::ObjectIdHash>;
using FormVisitSet = std::unordered_set<cos::ObjectId, cos::ObjectIdHash>;

// Never fails: pages it cannot use are skipped.
[[nodiscard]] ImagePlacementMap measure_image_placements(const cos::CosDocument& document,
                                                         const std::vector<cos::ObjectId>& pages);
// One content stream drawn with `matrix` to default user space at form depth `depth`.
void measure_content_placements(const cos::CosDocument& document, std::span<const std::uint8_t> content,
                                const cos::CosDictionary& resources, const content::Matrix& matrix, unsigned depth,
                                FormVisitSet& forms, ImagePlacementMap& map);
// An array of exactly six numbers; nothing otherwise.
[[nodiscard]] std::optional<content::Matrix> matrix_from_object(cos::ObjectRef object);
// A copy of the dictionary of a Dictionary or Stream; nothing for other kinds.
[[nodiscard]] std::optional<cos::CosDictionary> dictionary_from_object(cos::ObjectRef object);

}  // namespace quirelet::optimize
