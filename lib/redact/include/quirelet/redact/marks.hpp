#pragma once
// Redaction marks: the Redact annotations of a document read as areas to remove, and taking
// them away again without applying them.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/content/geometry.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/redact/redact_error.hpp"

namespace quirelet::redact {

using content::Rect;

struct Rgb {
  double r = 0;
  double g = 0;
  double b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class OverlayFont : std::uint8_t { Helvetica = 0, Times = 1, Courier = 2 };

struct RedactionArea {
  std::optional<Rgb> fill_color;
  std::vector<Rect> rects;  // page space, normalised, never empty
  std::string overlay_text;
  double font_size = 0;
  Rgb text_color{1, 0, 0};
  std::uint8_t alignment = 1;  // 0 left, 1 centred, 2 right
  OverlayFont font = OverlayFont::Helvetica;
  bool repeat = false;
  std::uint64_t page_index = 0;
  cos::ObjectId annotation_id;
};

// Every usable mark, by page in page-tree order and on a page in /Annots order. Never fails:
// what cannot be read is skipped.
[[nodiscard]] std::vector<RedactionArea> read_redaction_areas(const cos::CosDocument& document);

// A rectangle entry such as /Rect: exactly four finite numbers, normalised.
[[nodiscard]] std::optional<Rect> rect_from_value(const cos::CosDocument& document, const cos::CosObject* value);

// The items of the page's /Annots array, unresolved; empty when there is none.
[[nodiscard]] cos::CosArray page_annotation_items(const cos::CosDocument& document, const cos::CosDictionary& page);
// Every page's annotation items in page order, each given with its page's index.
void for_each_page_annotation(const cos::CosDocument& document,
                              const std::function<void(std::size_t page_index, const cos::CosObject& item)>& visit);

// The font size, colour and font of a mark's /DA string.
struct DefaultAppearance {
  double font_size = 0;
  Rgb text_color{1, 0, 0};
  OverlayFont font = OverlayFont::Helvetica;
};
[[nodiscard]] DefaultAppearance read_default_appearance(std::string_view da);

// Takes every mark and its pop-up out of the pages' /Annots without applying it.
[[nodiscard]] std::expected<void, RedactError> remove_redaction_marks(cos::CosDocument& document);

}  // namespace quirelet::redact
