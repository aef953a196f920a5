#pragma once
// Read-only questions about Fill & Sign marks and picture stamps, and the copy of a document
// that the page renderer gets when some comments have no appearance.
#include <cstddef>
#include <expected>
#include <optional>

#include "quirelet/annot/annot_error.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::annot {

[[nodiscard]] bool is_fill_sign_mark(const cos::CosDocument& doc, const cos::CosDictionary& dict);
// Whether any Fill & Sign mark of the document is neither hidden nor unviewable.
[[nodiscard]] bool has_visible_fill_sign_mark(const cos::CosDocument& doc);
// The picture object of an image signature or initials stamp.
[[nodiscard]] std::expected<std::optional<cos::ObjectId>, AnnotError> image_stamp_picture(const cos::CosDocument& doc,
                                                                                          std::size_t page,
                                                                                          std::size_t comment);
// 0, 90, 180 or 270.
[[nodiscard]] std::expected<int, AnnotError> image_stamp_rotation(const cos::CosDocument& doc, std::size_t page,
                                                                  std::size_t comment);
// A copy of the document in which every comment without an appearance that can be drawn has
// one; none when no comment needed one.
[[nodiscard]] std::optional<cos::CosDocument> with_missing_appearances(const cos::CosDocument& doc);

}  // namespace quirelet::annot
