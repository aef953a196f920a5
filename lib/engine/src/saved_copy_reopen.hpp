#pragma once
// Reading a changed copy of a document back as the program would read a file: saved, inspected
// and loaded again, so what replaces the open's state is exactly what a later open would see.
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::engine {

// The saved copy read back: its inspection, the saved bytes both it and the document read, and
// the document loaded from them.
struct ReopenedCopy {
  render::DocumentInspection inspection;
  base::SharedBytes bytes;
  cos::CosDocument document;
};

// Saves `document` with `options`, inspects the bytes with the view password and loads them with
// the password as given. Nothing of a failed attempt is kept; the failure comes back as its text.
[[nodiscard]] std::expected<ReopenedCopy, std::string> reopen_from_saved_copy(
    const cos::CosDocument& document, const cos::SaveOptions& options, const std::optional<std::string>& view_password,
    const std::optional<std::string>& given_password);

// A reopened copy together with what its caller carries through the reopening unchanged.
template <typename Record>
struct ReopenedWithNotices {
  ReopenedCopy copy;
  std::vector<std::string> notices;
  Record record;
};

// `reopen_from_saved_copy`, carrying the caller's notices and one record of its own into the
// result; a failure drops both and gives only its text.
template <typename Record>
[[nodiscard]] std::expected<ReopenedWithNotices<Record>, std::string> reopen_with_notices(
    const cos::CosDocument& document, const cos::SaveOptions& options, const std::optional<std::string>& view_password,
    const std::optional<std::string>& given_password, std::vector<std::string> notices, Record record) {
  auto reopened = reopen_from_saved_copy(document, options, view_password, given_password);
  if (!reopened) return std::unexpected(std::move(reopened.error()));
  return ReopenedWithNotices<Record>{std::move(*reopened), std::move(notices), std::move(record)};
}

}  // namespace quirelet::engine
