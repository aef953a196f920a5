/*
 * Turns one page of a source document into a form XObject in a target document, so it can be drawn
 * like an image. The page's content streams are decoded and joined, its resources copied, and its
 * rotation and box offset put into the form's matrix. Content is decoded before anything is
 * copied, so a decoding error leaves the target untouched.
 */
#include "quirelet/organize/page_form.hpp"

#include <algorithm>

#include "cos_access.hpp"
#include "quirelet/organize/copy.hpp"
#include "quirelet/organize/import.hpp"
#include "quirelet/organize/page_list.hpp"

namespace quirelet::organize {

using content::Rect;
using cos::CosArray;
using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;

namespace {

// Applies to each content stream separately.
constexpr std::uint64_t kDecodeLimit = 1ULL << 30;

CosArray reals(std::initializer_list<double> values) {
  CosArray out;
  for (const double v : values) out.emplace_back(v);
  return out;
}

}  // namespace

// Elements that are not numbers are skipped, and exactly four numbers must remain. Opposite
// corners may come in either order: [612 792 0 0] gives {0, 0, 612, 792}.
std::optional<Rect> rect_entry(const CosDocument& doc, const CosDictionary& dict, std::string_view key) {
  const auto array = detail::resolve_array(doc, dict.get(key));
  if (!array) return std::nullopt;
  std::vector<double> numbers;
  for (const CosObject& element : *array) {
    if (const auto number = doc.resolve(element)->as_number()) numbers.push_back(*number);
  }
  if (numbers.size() != 4) return std::nullopt;
  return Rect{std::min(numbers[0], numbers[2]), std::min(numbers[1], numbers[3]), std::max(numbers[0], numbers[2]),
              std::max(numbers[1], numbers[3])};
}

std::expected<PageForm, OrganizeError> import_page_as_form(CosDocument& target, const CosDocument& source,
                                                           std::uint64_t page) {
  const auto pages = collect_page_nodes(source);
  if (!pages) return std::unexpected(pages.error());
  if (page >= pages->size()) return std::unexpected(OrganizeError::page_out_of_range(page));
  const PageNode& node = (*pages)[page];
  const CosDictionary own = detail::fetch_dictionary(source, node.id).value_or(CosDictionary{});
  // The visible area is CropBox, else MediaBox, else 612 by 792.
  Rect box = rect_entry(source, node.inherited, "CropBox")
                 .value_or(rect_entry(source, node.inherited, "MediaBox").value_or(Rect{0, 0, 612, 792}));
  std::int64_t rotation = 0;
  if (const CosObject* rotate = node.inherited.get("Rotate"))
    rotation = source.resolve(*rotate)->integer_value().value_or(0);
  // Brings the angle into 0 to 359: 450 becomes 90, and -90 becomes 270. An angle that is no
  // multiple of 90 is later treated as upright.
  rotation %= 360;
  if (rotation < 0) rotation += 360;

  cos::Bytes content;
  if (const CosObject* contents = own.get("Contents")) {
    const auto resolved = source.resolve(*contents);
    // A single stream is handled as an array of one.
    CosArray parts = resolved->as_array() != nullptr ? *resolved->as_array() : CosArray{*contents};
    for (const CosObject& part : parts) {
      const auto part_object = source.resolve(part);
      const cos::CosStream* stream = part_object->as_stream();
      if (stream == nullptr) continue;
      const auto decoded = stream->decode(kDecodeLimit);
      if (!decoded) {
        return std::unexpected(
            OrganizeError::invalid("page " + std::to_string(page + 1) + " content: " + decoded.error().describe()));
      }
      content.insert(content.end(), decoded->begin(), decoded->end());
      // Keeps the last token of one stream from running into the first of the next.
      content.push_back('\n');
    }
  }
  CopyContext context(source.clone());
  CosObject resources = CosObject(CosDictionary{});
  if (const CosObject* value = node.inherited.get("Resources"))
    resources = copy_value(context, target, *value, std::nullopt);
  if (auto merged = merge_copied_optional_content(target, source, context.optional_content_groups); !merged) {
    return std::unexpected(merged.error());
  }
  CosArray matrix;
  // Each matrix turns the page clockwise and moves the box's lower left corner to the origin. For
  // box 0 0 612 792 at 90 degrees, x' = y and y' = 612 - x, so the top left (0, 792) lands at the
  // top right (792, 612).
  switch (rotation) {
    case 90: matrix = reals({0, -1, 1, 0, -box.y0, box.x1}); break;
    case 180: matrix = reals({-1, 0, 0, -1, box.x1, box.y1}); break;
    case 270: matrix = reals({0, 1, -1, 0, box.y1, -box.x0}); break;
    default: matrix = reals({1, 0, 0, 1, -box.x0, -box.y0}); break;
  }
  CosDictionary form;
  form.set("Type", detail::name("XObject"));
  form.set("Subtype", detail::name("Form"));
  // BBox is in form space, before Matrix applies, so it keeps the page's own coordinates.
  form.set("BBox", CosObject(reals({box.x0, box.y0, box.x1, box.y1})));
  form.set("Matrix", CosObject(std::move(matrix)));
  form.set("Resources", std::move(resources));
  const cos::ObjectId id = detail::add_object(target, cos::CosStream::new_flate(std::move(form), content));
  double width = box.x1 - box.x0;
  double height = box.y1 - box.y0;
  // A quarter turn swaps the sides, so the reported size is the one after Matrix.
  if (rotation == 90 || rotation == 270) std::swap(width, height);
  return PageForm{id, width, height};
}

}  // namespace quirelet::organize
