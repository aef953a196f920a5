#pragma once
// The pictures a page's own content draws, each with where it lands and where its Do sits, and
// the edits of one of them in place: a new transform, another image, or removal.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/content/geometry.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/edit/edit_error.hpp"

namespace quirelet::edit {

enum class PlacementKind : std::uint8_t { Image = 0, Form = 1 };

// Why grouped Form artwork is never swapped for a picture: what can be done with it instead.
inline constexpr std::string_view kFormReplacementRefusal =
    "grouped Form artwork can be moved, resized, rotated, flipped or deleted; replacing it with a bitmap is not "
    "supported";

struct ImagePlacement {
  std::string name;                 // the resource name given to Do
  content::Rect bounds;             // page space
  content::Matrix matrix;           // the XObject's own space to page space
  std::size_t stream_index = 0;     // position in the page's /Contents
  std::size_t operation_index = 0;  // position of the Do among that stream's operations
  content::Matrix ctm;              // at the Do, without a form's own matrix
  std::optional<cos::ObjectId> object_id;
  std::uint32_t width = 0;  // pixels; 0 for a form
  std::uint32_t height = 0;
  PlacementKind kind = PlacementKind::Image;
};

// In drawing order; forms count as one unit each and are not looked into. Only a page past the
// last fails.
[[nodiscard]] std::expected<std::vector<ImagePlacement>, EditError> list_page_images(const cos::CosDocument& document,
                                                                                     std::uint64_t page_index);

// Every image the page paints, also inside forms nested up to 12 deep, with page-space bounds
// of the unit square and no area test; only images stored as objects of their own are listed.
// Only a page past the last fails.
[[nodiscard]] std::expected<std::vector<ImagePlacement>, EditError> list_export_image_placements(
    const cos::CosDocument& document, std::uint64_t page_index);

struct ImageEdit {
  struct Transform {
    content::Matrix matrix;  // applied in page space after the current placement
  };
  struct Replace {
    cos::ObjectId image;  // an image XObject already stored in the document
  };
  struct Delete {};
  std::variant<Transform, Replace, Delete> kind;
};

// Rewrites the one content stream holding the placement's Do, as a new stream the page points
// at; a replacement also writes the page's resources inline with the new image under
// "QZImg{number}", so pages sharing the old resources keep the old picture.
[[nodiscard]] std::expected<void, EditError> apply_image_operation(cos::CosDocument& document, std::uint64_t page_index,
                                                                   std::uint64_t image_index, const ImageEdit& edit);

// Turns a rectangle's content by quarter turns (clockwise on a page with y up), then mirrors it,
// about its centre, which stays fixed.
[[nodiscard]] content::Matrix rotate_flip_about_center(const content::Rect& rect, std::int64_t quarter_turns,
                                                       bool flip_h, bool flip_v);

}  // namespace quirelet::edit
