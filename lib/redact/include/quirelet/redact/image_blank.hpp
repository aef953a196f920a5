#pragma once
// Blanking the pixels of an image XObject that lie under redaction areas. Only image data that
// decodes and encodes again without loss is touched; the image given is never changed, so the
// other pages and forms that draw it keep drawing it as it was.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/content/geometry.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::redact {

struct ImageBlankResult {
  enum class Kind : std::uint8_t { CannotBlank, Unchanged, Blanked };
  Kind kind = Kind::CannotBlank;
  // Blanked: the new image, not yet stored in the document.
  cos::CosStream image;
};

// Overwrites every pixel whose centre falls inside an area: ordinary images with all-zero
// samples, stencil masks with unpainted bits. `matrix` maps the image's unit square to the space
// of `areas` (the CTM at the Do). `document` only resolves references of the image dictionary.
[[nodiscard]] ImageBlankResult redact_image_pixels(const cos::CosDocument& document, const cos::CosStream& image,
                                                   const content::Matrix& matrix, std::span<const content::Rect> areas);

// Whether data under this filter may be decoded, blanked and written again as Flate.
[[nodiscard]] bool is_reencodable_filter(std::string_view name) noexcept;

// "QZRedacted" and the first number from (issued count + 1) up that is neither a key of
// `existing` nor issued already; the name is appended to `issued_names`.
[[nodiscard]] std::string next_redacted_name(std::vector<std::string>& issued_names,
                                             const cos::CosDictionary& existing);

}  // namespace quirelet::redact
