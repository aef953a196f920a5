#pragma once
// Readers of page geometry. They look only at the dictionary they are given (never /Parent), so
// callers pass a PageEntry's `dict` to see inherited values. References inside are loaded from
// the document. Nothing fails: an unusable box gives the default, an unusable rotation 0.
#include <cstdint>
#include <optional>

#include "quirelet/content/geometry.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::pagetree {

using content::Matrix;
using content::Rect;

// US Letter, the box of a page that names none.
inline constexpr Rect kDefaultPageBox{0, 0, 612, 792};

// Width and height of a page as it is shown, in units of its user space.
struct DisplaySize {
  double width = 0;
  double height = 0;
  friend bool operator==(const DisplaySize&, const DisplaySize&) = default;
};

// A rectangle array (a reference to one, items possibly references) as a normalised, finite
// Rect. Non-numeric items are skipped; exactly four numbers must remain. `value` may be null.
[[nodiscard]] std::optional<Rect> rect_from_object(const cos::CosDocument& doc, const cos::CosObject* value);

// The media box clipped by the crop box; an empty clip leaves the media box.
[[nodiscard]] Rect page_visible_box(const cos::CosDocument& doc, const cos::CosDictionary& page);

// 0, 90, 180 or 270 degrees clockwise as displayed: /Rotate reduced modulo 360 (-90 gives 270)
// and rounded down to a quarter turn. A value that is not an integral number counts as 0.
[[nodiscard]] int page_rotation(const cos::CosDocument& doc, const cos::CosDictionary& page);

// The visible box's size as displayed: width and height exchanged for quarter turns.
[[nodiscard]] DisplaySize page_display_size(const cos::CosDocument& doc, const cos::CosDictionary& page);

// Maps displayed coordinates (origin at the lower-left of the page as shown, axes upright) into
// the page's user space; used with "cm", content drawn upright on screen stays upright.
[[nodiscard]] Matrix page_display_matrix(const cos::CosDocument& doc, const cos::CosDictionary& page);

}  // namespace quirelet::pagetree
