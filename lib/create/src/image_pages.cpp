// Pages of pictures, and pictures stored as image objects.
#include "quirelet/create/image_pages.hpp"

#include <cmath>

#include "numbers.hpp"
#include "object_store.hpp"
#include "quirelet/create/image_intake.hpp"
#include "quirelet/create/new_document.hpp"

namespace quirelet::create {
namespace {

// In points, so 14400 is 200 inches; larger pictures are scaled down to it.
constexpr double kMaxPageSide = 14400;

// Stores the picture's soft mask (when it has one) and then its image object.
std::uint32_t store_image(cos::CosDocument& document, PreparedImage image) {
  cos::CosDictionary dict = std::move(image.dict);
  dict.set("Type", cos::CosObject::new_name("XObject"));
  dict.set("Subtype", cos::CosObject::new_name("Image"));
  dict.set("Width", cos::CosObject(static_cast<std::int64_t>(image.width)));
  dict.set("Height", cos::CosObject(static_cast<std::int64_t>(image.height)));
  // The mask goes in first because the image dictionary has to name its object number.
  if (image.soft_mask) {
    const std::uint32_t mask = detail::add_object(
        document, cos::CosStream::new_flate(std::move(image.soft_mask->dict), image.soft_mask->alpha));
    dict.set("SMask", cos::ObjectId{mask, 0});
  }
  // Encoded data is already a complete JPEG or JPEG 2000 file whose dictionary names its filter,
  // so it is stored byte for byte. Raw samples are deflated here.
  cos::CosStream stream = image.encoded ? cos::CosStream::make(std::move(dict), std::move(image.data))
                                        : cos::CosStream::new_flate(std::move(dict), image.data);
  return detail::add_object(document, std::move(stream));
}

// Cuts at the last dot only: scan.v2.png gives scan.v2, and a name without a dot is kept whole.
std::string title_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

}  // namespace

// Works in two passes: all files are read first, then each picture becomes one page of its own
// size. A file with several pictures therefore adds several pages in a row, and one unreadable
// file fails the whole call before a page is made.
std::expected<cos::CosDocument, OpenError> build_image_pages_document(const std::vector<ImageInput>& files,
                                                                      std::optional<double> dpi) {
  // Written as a negated range so that NaN, which fails each comparison, is refused too. Without a
  // given DPI the check is skipped and each picture's own resolution is used.
  if (dpi && !(std::isfinite(*dpi) && *dpi >= 1 && *dpi <= 1200)) {
    return std::unexpected(OpenError{{}, "image DPI must be finite and between 1 and 1200"});
  }
  if (files.empty()) return std::unexpected(OpenError{{}, "no images"});
  cos::CosDocument document = cos::CosDocument::create();
  std::vector<PreparedImage> pictures;
  for (const ImageInput& file : files) {
    auto read = images_to_pdf(file.name, file.bytes);
    if (!read) return std::unexpected(std::move(read.error()));
    for (PreparedImage& picture : *read) pictures.push_back(std::move(picture));
  }
  for (PreparedImage& picture : pictures) {
    const double x_dpi = dpi.value_or(picture.x_dpi);
    const double y_dpi = dpi.value_or(picture.y_dpi);
    // Pixels to points: 3000 pixels at 300 DPI give 3000 * 72 / 300 = 720 points. The two axes are
    // kept apart because a file may state different resolutions for them.
    const double w = picture.width * 72.0 / x_dpi;
    const double h = picture.height * 72.0 / y_dpi;
    // Both sides share one factor, so the proportions survive: 28800 by 14400 points gives 0.5 and
    // a page of 14400 by 7200. Smaller pictures keep scale 1 and are not enlarged.
    double scale = kMaxPageSide / std::max(w, h);
    if (!(scale < 1)) scale = 1;
    const double page_w = scale * w;
    const double page_h = scale * h;
    // Moves the picture away, so its size and resolution have to be read before this.
    const std::uint32_t image = store_image(document, std::move(picture));
    cos::CosDictionary xobjects;
    xobjects.set("Im0", cos::ObjectId{image, 0});
    cos::CosDictionary resources;
    resources.set("XObject", std::move(xobjects));
    // PDF draws an image into the unit square; the matrix stretches that square over the whole
    // page, with its corner at the origin.
    const std::string content =
        "q " + detail::fixed3(page_w) + " 0 0 " + detail::fixed3(page_h) + " 0 0 cm /Im0 Do Q\n";
    auto page = append_page(document, page_w, page_h, std::move(resources),
                            std::vector<std::uint8_t>(content.begin(), content.end()));
    if (!page) return std::unexpected(page.error());
  }
  set_document_info(document, title_of(files.front().name));
  return document;
}

// Stores only the first picture of the file, without making a page, and returns its reference with
// its natural size in points. Unlike the page builder it applies no size limit, so fitting the
// picture is up to the caller.
std::expected<PlacedImage, OpenError> add_image_file_xobject(cos::CosDocument& document, std::string_view name,
                                                             std::span<const std::uint8_t> bytes) {
  auto read = images_to_pdf(name, bytes);
  if (!read) return std::unexpected(std::move(read.error()));
  // front() on an empty list would be undefined, so this check has to come first.
  if (read->empty()) return std::unexpected(file_error(name, "the file has no image"));
  PreparedImage& first = read->front();
  // Taken before store_image, which receives the picture by move.
  const double width = first.width * 72.0 / first.x_dpi;
  const double height = first.height * 72.0 / first.y_dpi;
  const std::uint32_t number = store_image(document, std::move(first));
  return PlacedImage{cos::ObjectId{number, 0}, width, height};
}

}  // namespace quirelet::create
