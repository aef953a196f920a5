#pragma once
// After a page's content was rewritten, the structure tree must not keep describing what went:
// the elements that refer to marked content of the page that changed lose their alternate
// descriptions, and their kids whose content vanished or no longer paints go.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/redact/redact_error.hpp"

namespace quirelet::redact {

struct MarkedContentEntry {
  // Every operation met inside the sequences of this MCID, written out.
  std::vector<std::uint8_t> bytes;
  bool paints = false;
};

// MCID → what its marked-content sequences hold, for one page's content.
[[nodiscard]] std::map<std::int64_t, MarkedContentEntry> collect_marked_content(std::span<const std::uint8_t> content);

// The MCID a structure kid names on `page`: an Integer under an inherited page equal to `page`,
// or a marked-content reference (/Type /MCR) whose own or inherited page is `page`.
[[nodiscard]] std::optional<std::int64_t> kid_mcid_on_page(const cos::CosObject& kid,
                                                           const std::optional<cos::ObjectId>& inherited_page,
                                                           const cos::ObjectId& page);

// `before` and `after`: the page's decoded content streams joined with line feeds. Cos with
// NotDictionary for an element to clean that is not a dictionary.
[[nodiscard]] std::expected<void, RedactError> clean_structure_tree(cos::CosDocument& document, cos::ObjectId page,
                                                                    std::span<const std::uint8_t> before,
                                                                    std::span<const std::uint8_t> after);

}  // namespace quirelet::redact
