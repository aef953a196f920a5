// The picture of a placed Fill & Sign stamp is read back through the same checks as a picked
// file, so a damaged or oversized picture in a document is refused the same way.
#include "quirelet/engine/signature_drag.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/delete.hpp"
#include "quirelet/annot/page_annots.hpp"
#include "quirelet/annot/summaries.hpp"
#include "quirelet/base/exception_text.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/create/image_export.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/render/render_document.hpp"

namespace quirelet::engine {
namespace {

// The limits are spelled out in the text, so it has to be changed together with
// `kMaxSignatureSide` and `kMaxSignaturePixels`.
constexpr std::string_view kTooLarge =
    "Choose an image smaller than 4 MiB and 4 megapixels (at most 4096 pixels per side).";

// The picture of a Fill & Sign image stamp at (page, comment); none for any other comment.
std::expected<std::optional<std::pair<cos::ObjectId, cos::ObjectRef>>, std::string> picture_signature_image_ref(
    const cos::CosDocument& document, std::uint64_t page, std::uint64_t comment) {
  // A page or comment index out of range is an error, while an existing comment of another kind
  // gives an empty optional. `lift_signature` passes both on as they are; `signature_stamp_aspect`
  // treats them alike.
  const auto pages = annot::annot_list_page_ids(document);
  if (!pages) return std::unexpected(pages.error().describe());
  if (page >= pages->size()) return std::unexpected(annot::AnnotError::page_missing(page).describe());
  const auto annots = annot::read_page_annots(document, (*pages)[page]);
  if (comment >= annots.size()) return std::unexpected(annot::AnnotError::no_such_comment(page, comment).describe());
  const cos::ObjectRef resolved = document.resolve(annots[comment]);
  const cos::CosDictionary* dict = resolved ? resolved->dictionary_of() : nullptr;
  if (dict == nullptr) return std::nullopt;
  // Matches name objects only: a string with the same text does not count.
  const auto name_is = [dict](std::string_view key, std::string_view value) {
    const cos::CosObject* entry = dict->get(key);
    return entry != nullptr && entry->as_name() != nullptr && entry->as_name()->bytes == value;
  };
  const cos::CosObject* image = dict->get("QZPictureImage");
  // All the marks must be present: the stamp subtype, one of the two names, and a flag that is a
  // boolean and true. The null tests come first because the last test dereferences the flag.
  if (!name_is("Subtype", "Stamp") || (!name_is("Name", "QZCustomSignature") && !name_is("Name", "QZCustomInitials")) ||
      image == nullptr || image->as_bool() == nullptr || !*image->as_bool()) {
    return std::nullopt;
  }
  // The picture has to be an indirect reference, since the callers look it up and export it by its
  // object id.
  const auto picture = dict->get_reference("QZPicture");
  if (!picture) return std::nullopt;
  return std::pair{*picture, resolved};
}

// Reads a side length, with 0 for whatever is missing, negative, fractional or not a number; the
// callers refuse anything below 1. A real 640.0 gives 640, and 640.5 gives 0.
std::uint64_t pixel_count(const cos::CosDictionary& dict, std::string_view key) {
  const cos::CosObject* entry = dict.get(key);
  if (entry == nullptr) return 0;
  if (const std::int64_t* whole = entry->as_integer()) return *whole < 0 ? 0 : static_cast<std::uint64_t>(*whole);
  if (const double* real = entry->as_real()) {
    if (!std::isfinite(*real) || std::floor(*real) != *real || *real < 0) return 0;
    // Converting a double beyond the integer's range is undefined, so huge values become the
    // maximum, which the side limit then refuses.
    return *real >= 1e18 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(*real);
  }
  return 0;
}

// The drag of a placed picture stamp, for a session whose document could be read.
std::expected<std::optional<SignatureDrag>, std::string> lift_signature(const DocumentSession& session,
                                                                        std::uint64_t page, std::uint64_t comment) {
  const cos::CosDocument& document = *session.document;
  const auto found = picture_signature_image_ref(document, page, comment);
  if (!found) return std::unexpected(found.error());
  if (!*found) return std::nullopt;
  const auto& [picture_id, annotation] = **found;
  const cos::ObjectRef picture = document.get_object(picture_id.number);
  const cos::CosStream* stream = picture ? picture->as_stream() : nullptr;
  if (stream == nullptr) return std::unexpected("the signature image is damaged");
  const std::uint64_t width = pixel_count(stream->dict, "Width");
  const std::uint64_t height = pixel_count(stream->dict, "Height");
  // The sides are tested before the product, so the multiplication only sees bounded numbers and
  // cannot wrap around. By the limits in the message, 4096 x 4096 passes the side tests but fails
  // on its 16,777,216 pixels. Testing here also refuses a picture before it is exported and
  // decoded.
  if (width < 1 || width > kMaxSignatureSide || height < 1 || height > kMaxSignatureSide ||
      width * height > kMaxSignaturePixels) {
    return std::unexpected(std::string(kTooLarge));
  }
  const auto exported = create::extract_image_object(document, picture_id);
  if (!exported) return std::unexpected(exported.error());
  // The sizes above are only what the dictionary declares; the exported data still has to load as
  // a signature image.
  auto image = load_signature_image(exported->data);
  if (!image) return std::unexpected(image.error().describe());

  // Stays fully opaque when the properties cannot be read or the opacity is not finite. Other
  // values are clamped when the drag is built, so 1.7 becomes 1.
  double opacity = 1;
  if (const auto properties = annot::read_comment_properties(document, page, comment)) {
    if (std::isfinite(properties->opacity)) opacity = properties->opacity;
  }
  const int rotation = annot::picture_rotation(*annotation->dictionary_of());

  // The page behind is drawn without the stamp, or the picture would appear twice during the drag.
  // This clones and saves the whole document, so it comes after the checks that can refuse the
  // picture.
  auto background = document_without_comment(session, page, comment);
  if (!background) return std::unexpected(std::move(background.error()));
  return SignatureDrag{std::move(*image),
                       static_cast<std::uint64_t>(rotation),
                       page,
                       std::move(*background),
                       session.render_options,
                       static_cast<float>(std::clamp(opacity, 0.0, 1.0))};
}

}  // namespace

// An empty optional means the comment is no picture stamp and there is nothing to drag; an error
// carries text for the user. The document test must stay ahead of `lift_signature`, which
// dereferences the document unchecked.
std::expected<std::optional<SignatureDrag>, std::string> prepare_signature_drag(const DocumentSession& session,
                                                                                std::uint64_t page,
                                                                                std::uint64_t comment) {
  if (!session.document) return std::unexpected("the document can't be read");
  // The drag starts from the window's pointer handler: a failure while exporting, decoding or
  // saving the copy is shown as a message instead of taking the window down.
  try {
    return lift_signature(session, page, comment);
  } catch (...) {
    return std::unexpected(base::current_exception_text());
  }
}

// Width divided by height of the stamp as it appears on the shown page. It reads only the
// dictionaries and decodes nothing, so a value here does not promise that `prepare_signature_drag`
// will succeed.
std::optional<float> signature_stamp_aspect(const DocumentSession& session, std::uint64_t page, std::uint64_t comment) {
  // The page index is tested against the inspection as well, because its page list is indexed
  // below for the rotation.
  if (!session.document || page >= session.inspection.pages.size()) return std::nullopt;
  const cos::CosDocument& document = *session.document;
  const auto found = picture_signature_image_ref(document, page, comment);
  if (!found || !*found) return std::nullopt;
  const auto& [picture_id, annotation] = **found;
  const cos::ObjectRef picture = document.get_object(picture_id.number);
  const cos::CosStream* stream = picture ? picture->as_stream() : nullptr;
  if (stream == nullptr) return std::nullopt;
  const std::uint64_t width = pixel_count(stream->dict, "Width");
  const std::uint64_t height = pixel_count(stream->dict, "Height");
  if (width < 1 || width > kMaxSignatureSide || height < 1 || height > kMaxSignatureSide) return std::nullopt;
  // Only the difference between the page's and the stamp's rotation matters. A 400 x 200 picture
  // has ratio 2; with page and stamp both at 90 the turn is 0 and it stays 2, but with the stamp
  // at 0 the turn is 90 and it becomes 0.5. A negative turn works too, as -90 % 180 is not 0.
  const int turn =
      static_cast<int>(session.inspection.pages[page].rotation) - annot::picture_rotation(*annotation->dictionary_of());
  const float ratio = static_cast<float>(width) / static_cast<float>(height);
  return turn % 180 == 0 ? ratio : 1 / ratio;
}

std::expected<base::SharedBytes, std::string> document_without_comment(const DocumentSession& session,
                                                                       std::uint64_t page, std::uint64_t comment) {
  if (!session.document) return std::unexpected("the document can't be read");
  // The comment is deleted from a clone, so the open session and its history stay as they are.
  cos::CosDocument copy = clone_cos_document(*session.document);
  if (auto deleted = annot::delete_comment(copy, page, comment); !deleted) {
    return std::unexpected(deleted.error().describe());
  }
  // Written as every save of the engine, without a date: the copy only draws the page behind.
  auto saved = cos::save(copy, cos::SaveOptions{.modification_date = {}, .object_streams = true});
  if (!saved) return std::unexpected(saved.error().describe());
  return base::SharedBytes(std::move(*saved));
}

std::expected<render::Pixmap, std::string> render_preview_at_scale(const SignatureDrag& source, float scale) {
  // The finite test is needed besides the comparison, because NaN <= 0 is false and would pass.
  if (!std::isfinite(scale) || scale <= 0) return std::unexpected("preview scale must be finite and positive");
  // The background is opened anew on each call, with the render options taken from the session.
  render::RenderDocument document = render::RenderDocument::open(source.background, source.render_options);
  render::RenderRequest request;
  // The same page index fits the background, since only a comment was removed from it.
  request.page = source.page;
  request.scale = scale;
  render::RenderResult result = document.run_job(request);
  // A failed job is reported before its pixels are taken.
  if (result.error) return std::unexpected(std::move(*result.error));
  return render::Pixmap{std::move(result.pixels), result.width, result.height};
}

}  // namespace quirelet::engine
