#pragma once
// Laying a dynamic XFA form out into real pages of its document: whether a document needs it,
// doing it when the form is opened, doing it again after the form's scripts changed it, and the
// record of what a layout produced that the document keeps.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/xfa/error.hpp"
#include "quirelet/xfa/template.hpp"

namespace quirelet::xfa {

inline constexpr std::size_t kMaxRecordWarnings = 100;
inline constexpr std::uint64_t kMaxRecordPages = 100'000;
inline constexpr std::uint64_t kMaxRecordFields = 1'000'000;

struct XfaLayoutRecord {
  std::vector<std::string> warnings;
  std::uint64_t pages = 0;
  std::uint64_t fields = 0;
  friend bool operator==(const XfaLayoutRecord&, const XfaLayoutRecord&) = default;
};

// What a layout after scripts produced: the record's warnings and counts, and the length of the
// joined XFA packet text it read.
struct XfaLayoutOutcome {
  std::vector<std::string> warnings;
  std::uint64_t pages = 0;
  std::uint64_t fields = 0;
  std::uint64_t packet_bytes = 0;
};

// The record an earlier layout stored in the interactive form, or none.
[[nodiscard]] std::optional<XfaLayoutRecord> read_xfa_layout_record(const cos::CosDocument& document);
// A dynamic form not laid out yet: XFA packets, no layout record, and NeedsRendering or no fields.
[[nodiscard]] bool needs_xfa_layout(const cos::CosDocument& document);
// Lays the form out and writes the pages, fields and record into the document (changed in place
// also on some failures: callers work on a copy).
[[nodiscard]] std::expected<XfaLayoutRecord, XfaError> XfaLayoutForm(cos::CosDocument& document);
// Lays the session's template out again with the document's current data and overrides,
// replacing the fields an earlier layout generated.
[[nodiscard]] std::expected<XfaLayoutOutcome, XfaError> relayout_xfa_form(cos::CosDocument& document,
                                                                          const XfaTemplate& xfa_template);

}  // namespace quirelet::xfa
