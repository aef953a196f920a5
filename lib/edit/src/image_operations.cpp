// Editing one picture in place. Only the Do changes: it is wrapped in a new transform, pointed
// at another image or removed; the stream holding it is written anew and every other stream,
// object and resource entry of the page stays as it was.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "object_store.hpp"
#include "quirelet/content/content.hpp"
#include "quirelet/edit/page_images.hpp"
#include "quirelet/edit/replace_text.hpp"
#include "quirelet/edit/text_analysis.hpp"
#include "quirelet/edit/text_lines.hpp"

namespace quirelet::edit {
namespace {

using content::ContentOperation;
using content::Matrix;

bool finite(const Matrix& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) && std::isfinite(m.e) &&
         std::isfinite(m.f);
}

// The page-space transform M of the picture, written at its Do as T = ctm · M · ctm⁻¹, so that
// the CTM there becomes ctm · M.
std::expected<std::vector<ContentOperation>, EditError> wrapped_do(const ImagePlacement& placement,
                                                                   const ContentOperation& operation, const Matrix& m) {
  if (!finite(m)) return std::unexpected(EditError::message("the image transform must be finite"));
  const auto inverse = content::invert(placement.ctm);
  if (!inverse) return std::unexpected(EditError::message("the image has no area"));
  const Matrix t = Matrix::concat(Matrix::concat(placement.ctm, m), *inverse);
  if (!finite(t)) return std::unexpected(EditError::message("the image transform is too large"));
  return std::vector<ContentOperation>{
      ContentOperation::make("q", {}),
      ContentOperation::make("cm", number_operands(std::array{t.a, t.b, t.c, t.d, t.e, t.f})), operation,
      ContentOperation::make("Q", {})};
}

bool paints(const ContentOperation& operation) {
  static constexpr std::array<std::string_view, 15> kPainting{"S",  "s",  "f",  "F",  "f*", "B",  "B*", "b",
                                                              "b*", "sh", "Do", "BI", "Tj", "TJ", "'"};
  return operation.op == "\"" || std::ranges::find(kPainting, operation.op) != kPainting.end();
}

// A q ... Q group around the Do that sets a clip the Do is drawn under and paints nothing else.
struct ClipGroup {
  std::size_t open = 0;   // the group's q
  std::size_t close = 0;  // its matching Q
  Matrix inside;          // the CTM at the Do relative to the CTM at the group's q
};

// The outermost such group. Moving only the Do would leave the picture cut at its old place by a
// clip set for it alone (the usual "q x y w h re W n q cm /Im Do Q Q" of writers), so the whole
// group is moved instead; a clip that also holds other painting stays where it is.
std::optional<ClipGroup> clip_group(const std::vector<ContentOperation>& operations, std::size_t at) {
  struct Frame {
    std::size_t open;
    Matrix ctm;  // relative to the start of this stream
    bool clip = false;
  };
  std::vector<Frame> frames;
  Matrix ctm;
  for (std::size_t i = 0; i < at; ++i) {
    const ContentOperation& operation = operations[i];
    if (operation.op == "q") {
      frames.push_back({i, ctm});
    } else if (operation.op == "Q") {
      if (!frames.empty()) {
        ctm = frames.back().ctm;
        frames.pop_back();
      }
    } else if (operation.op == "cm") {
      if (const auto m = content::matrix_from_operands(operation.operands)) ctm = Matrix::concat(*m, ctm);
    } else if ((operation.op == "W" || operation.op == "W*") && !frames.empty()) {
      frames.back().clip = true;
    }
  }
  for (std::size_t outer = 0; outer < frames.size(); ++outer) {
    if (std::ranges::none_of(frames.begin() + static_cast<std::ptrdiff_t>(outer), frames.end(),
                             [](const Frame& frame) { return frame.clip; })) {
      return std::nullopt;
    }
    std::size_t depth = frames.size() - outer;
    std::optional<std::size_t> close;
    bool alone = true;
    for (std::size_t i = at + 1; i < operations.size() && alone && !close; ++i) {
      if (operations[i].op == "q") ++depth;
      if (operations[i].op == "Q" && --depth == 0) close = i;
      alone = !paints(operations[i]);
    }
    for (std::size_t i = frames[outer].open + 1; i < at && alone; ++i) alone = !paints(operations[i]);
    const auto start = content::invert(frames[outer].ctm);
    if (alone && close && start) return ClipGroup{frames[outer].open, *close, Matrix::concat(ctm, *start)};
  }
  return std::nullopt;
}

// The transform M applied to a whole clip group: the CTM at its q becomes ctm_g · M with
// ctm_g = inside⁻¹ · ctm, so that at the Do it is again ctm · M. Nothing when it cannot be
// written; the Do alone is wrapped then.
bool wrap_clip_group(std::vector<ContentOperation>& operations, const ImagePlacement& placement, const Matrix& m) {
  const auto group = clip_group(operations, placement.operation_index);
  if (!group) return false;
  const auto inside = content::invert(group->inside);
  if (!inside) return false;
  const Matrix at_group = Matrix::concat(*inside, placement.ctm);
  const auto undo = content::invert(at_group);
  if (!undo) return false;
  const Matrix t = Matrix::concat(Matrix::concat(at_group, m), *undo);
  if (!finite(t)) return false;
  operations.insert(operations.begin() + static_cast<std::ptrdiff_t>(group->close) + 1,
                    ContentOperation::make("Q", {}));
  operations.insert(operations.begin() + static_cast<std::ptrdiff_t>(group->open),
                    {ContentOperation::make("q", {}),
                     ContentOperation::make("cm", number_operands(std::array{t.a, t.b, t.c, t.d, t.e, t.f}))});
  return true;
}

std::expected<void, EditError> write_stream(cos::CosDocument& document, cos::ObjectId page,
                                            const std::vector<ContentEntry>& streams, std::size_t changed,
                                            const std::vector<ContentOperation>& operations,
                                            std::optional<cos::CosDictionary> resources) {
  std::vector<std::vector<std::uint8_t>> buffers;
  buffers.reserve(streams.size());
  for (std::size_t s = 0; s < streams.size(); ++s) {
    buffers.push_back(s == changed ? content::write_content(operations) : streams[s].bytes);
  }
  return detail::set_page_content_list(document, page, store_page_content_stream_list(document, streams, buffers),
                                       std::move(resources));
}

}  // namespace

std::expected<void, EditError> apply_image_operation(cos::CosDocument& document, std::uint64_t page_index,
                                                     std::uint64_t image_index, const ImageEdit& edit) {
  const auto placements = list_page_images(document, page_index);
  if (!placements) return std::unexpected(placements.error());
  if (image_index >= placements->size()) {
    return std::unexpected(EditError::message("page " + std::to_string(page_index + 1) + " has no image " +
                                              std::to_string(image_index + 1)));
  }
  const ImagePlacement placement = (*placements)[image_index];
  const auto page = page_entry_at(document, page_index);
  if (!page) return std::unexpected(page.error());
  const std::vector<ContentEntry> streams = read_page_content(document, page->dict);
  if (placement.stream_index >= streams.size())
    return std::unexpected(EditError::message("the image stream is missing"));
  std::vector<ContentOperation> operations = content::parse_content(streams[placement.stream_index].bytes);
  if (placement.operation_index >= operations.size()) {
    return std::unexpected(EditError::message("the image operation is missing"));
  }

  std::vector<ContentOperation> replacement;
  std::optional<cos::CosDictionary> new_resources;
  if (const auto* transform = std::get_if<ImageEdit::Transform>(&edit.kind)) {
    auto wrapped = wrapped_do(placement, operations[placement.operation_index], transform->matrix);
    if (!wrapped) return std::unexpected(wrapped.error());
    if (wrap_clip_group(operations, placement, transform->matrix)) {
      return write_stream(document, page->id, streams, placement.stream_index, operations, std::nullopt);
    }
    replacement = std::move(*wrapped);
  } else if (const auto* replace = std::get_if<ImageEdit::Replace>(&edit.kind)) {
    if (placement.kind == PlacementKind::Form) {
      return std::unexpected(EditError::message(std::string(kFormReplacementRefusal)));
    }
    const std::string name = "QZImg" + std::to_string(replace->image.number);
    cos::CosDictionary resources = detail::dictionary_copy(document, page->dict.get("Resources"));
    cos::CosDictionary xobjects = detail::dictionary_copy(document, resources.get("XObject"));
    xobjects.set(name, cos::CosObject(replace->image));
    resources.set("XObject", cos::CosObject(std::move(xobjects)));
    new_resources = std::move(resources);
    replacement.push_back(ContentOperation::make("Do", {cos::CosObject::new_name(name)}));
  }

  const auto at = operations.begin() + static_cast<std::ptrdiff_t>(placement.operation_index);
  const auto after = operations.erase(at);
  operations.insert(after, replacement.begin(), replacement.end());

  return write_stream(document, page->id, streams, placement.stream_index, operations, std::move(new_resources));
}

}  // namespace quirelet::edit
