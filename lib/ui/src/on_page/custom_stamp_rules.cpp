/*
 * Turns a picked file into a stamp in two steps. begin_pending_stamp refuses too much data or
 * fills an editable record, and stamp_from_pending trims that record into the stamp to store once
 * custom_stamp_ready accepts its category and name. Tool ids carry a stamp's position in the list,
 * so an id holds only while the stamps before it stay put. No state is kept here: callers pass the
 * list or its size.
 */
#include "on_page/custom_stamp_rules.hpp"

#include <algorithm>
#include <charconv>

#include "quirelet/base/utf.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

std::string proposed_stamp_name(std::string_view file) {
  // "scan.v2.pdf" gives "scan.v2"; ".png" gives an empty name, so "OK" waits until one is typed.
  const std::size_t dot = file.rfind('.');
  return std::string(dot == std::string_view::npos ? file : file.substr(0, dot));
}

std::vector<std::string> custom_stamp_categories(std::span<const ui::CustomStamp> stamps) {
  std::vector<std::string> categories;
  categories.reserve(stamps.size());
  for (const ui::CustomStamp& stamp : stamps) categories.push_back(stamp.category);
  // Sorted first because unique drops only equal neighbours.
  std::ranges::sort(categories);
  const auto [first, last] = std::ranges::unique(categories);
  categories.erase(first, last);
  return categories;
}

std::expected<PendingCustomStamp, std::string> begin_pending_stamp(std::string file, base::SharedBytes data,
                                                                   std::span<const ui::CustomStamp> stamps) {
  // Exactly 4,194,304 bytes still pass. The "4" in the notice is written by hand and must follow
  // the constant.
  if (data.size() > kMaxCustomStampBytes) {
    return std::unexpected(ui::fill_placeholders(ui::tr("{file} is too large for a stamp (at most {n} MB)"),
                                                 {{"file", file}, {"n", "4"}}));
  }
  PendingCustomStamp pending;
  pending.name = proposed_stamp_name(file);
  pending.category = stamps.empty() ? std::string(ui::tr("My stamps")) : stamps.back().category;
  pending.file = std::move(file);
  pending.data = std::move(data);
  return pending;
}

bool custom_stamp_ready(std::string_view category, std::string_view name) {
  return !base::trim_unicode_white_space(category).empty() && !base::trim_unicode_white_space(name).empty();
}

ui::CustomStamp stamp_from_pending(const PendingCustomStamp& pending) {
  return ui::CustomStamp{std::string(base::trim_unicode_white_space(pending.category)),
                         std::string(base::trim_unicode_white_space(pending.name)), pending.file, 0, pending.data};
}

std::string custom_stamp_tool_id(std::size_t index) {
  return "custom-stamp-" + std::to_string(index);
}

std::optional<std::size_t> parse_custom_stamp_tool_id(std::string_view id, std::size_t count) {
  constexpr std::string_view kPrefix = "custom-stamp-";
  if (!id.starts_with(kPrefix)) return std::nullopt;
  const std::string_view digits = id.substr(kPrefix.size());
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::size_t index = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  // An overflowing number ends here through error, and with a count of 3 "custom-stamp-3" is
  // refused while "custom-stamp-2" gives 2.
  if (error != std::errc() || end != digits.data() + digits.size() || index >= count) return std::nullopt;
  return index;
}

}  // namespace quirelet::gui
