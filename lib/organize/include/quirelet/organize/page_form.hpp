#pragma once
// A page of another document as a form XObject in this one, the artwork of stamps, watermarks
// and backgrounds; its matrix turns the page upright as a viewer shows it.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "quirelet/content/geometry.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/organize/organize_error.hpp"

namespace quirelet::organize {

struct PageForm {
  cos::ObjectId id;
  // As displayed: exchanged for quarter and three-quarter turns.
  double width = 0;
  double height = 0;
};

[[nodiscard]] std::expected<PageForm, OrganizeError> import_page_as_form(cos::CosDocument& target,
                                                                         const cos::CosDocument& source,
                                                                         std::uint64_t page);

// The normalised rectangle of an entry (references followed, non-numbers skipped); unlike page
// boxes it does not reject infinite numbers.
[[nodiscard]] std::optional<content::Rect> rect_entry(const cos::CosDocument& doc, const cos::CosDictionary& dict,
                                                      std::string_view key);

}  // namespace quirelet::organize
