#pragma once
// A source page as one Form XObject for the print-ready document: its content and the
// appearances of the annotations the comments-and-forms choice keeps.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/print/print_options.hpp"

namespace quirelet::print {

// Fixed-point with four decimals, trailing zeros and a trailing point removed, "-0" as "0".
[[nodiscard]] std::string format_print_number(double value);
// The numbers of the array under `key` (resolved one level, elements too); other elements skipped.
[[nodiscard]] std::optional<std::vector<double>> resolve_number_array(const cos::CosDocument& doc,
                                                                      const cos::CosDictionary& dict,
                                                                      std::string_view key);
// Adds the form to `doc` and returns its id. Never fails: unreadable parts are left out.
[[nodiscard]] cos::ObjectId build_page_form(cos::CosDocument& doc, const pagetree::PageEntry& page,
                                            CommentsForms comments_forms);

}  // namespace quirelet::print
