/*
 * Converts between the settings' enumerations or default zoom and the words that stand for them in
 * the saved record. The name functions index a table by enumerator, and parse_page_layout searches
 * those same names, so the two directions cannot drift apart. Zoom has its own parser and
 * formatter, which must be kept in step by hand.
 */
#include <array>
#include <charconv>
#include <cmath>

#include "quirelet/base/utf.hpp"
#include "quirelet/ui/settings/settings_record.hpp"

namespace quirelet::ui {
namespace {

// Folds only A to Z, whatever the locale; all other bytes must match exactly.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string_view theme_name(ThemePreference theme) noexcept {
  constexpr std::array<std::string_view, 3> kNames = {"System", "Light", "Dark"};
  // The enumerator's value is the index, here and in the three functions below, so each table must
  // follow the order of its enumeration and have a name for every enumerator.
  return kNames[static_cast<std::size_t>(theme)];
}

std::string_view workspace_mode_name(WorkspaceMode mode) noexcept {
  constexpr std::array<std::string_view, 5> kNames = {"all", "read", "edit", "convert", "sign"};
  return kNames[static_cast<std::size_t>(mode)];
}

std::string_view page_layout_name(PageLayout layout) noexcept {
  constexpr std::array<std::string_view, 3> kNames = {"continuous", "two-up", "single"};
  return kNames[static_cast<std::size_t>(layout)];
}

std::string_view combine_column_name(CombineColumn column) noexcept {
  constexpr std::array<std::string_view, kCombineColumnCount> kNames = {"name", "pages", "size", "modified",
                                                                        "warnings"};
  return kNames[static_cast<std::size_t>(column)];
}

std::optional<PageLayout> parse_page_layout(std::string_view text) {
  text = base::trim_unicode_white_space(text);
  for (const auto layout : {PageLayout::Continuous, PageLayout::TwoUp, PageLayout::Single}) {
    if (equal_ignoring_ascii_case(text, page_layout_name(layout))) return layout;
  }
  return std::nullopt;
}

std::optional<DefaultZoom> parse_default_zoom(std::string_view text) {
  text = base::trim_unicode_white_space(text);
  if (equal_ignoring_ascii_case(text, "fit-width")) return DefaultZoom{DefaultZoom::Kind::FitWidth};
  if (equal_ignoring_ascii_case(text, "fit-page")) return DefaultZoom{DefaultZoom::Kind::FitPage};
  if (text.ends_with('%')) text.remove_suffix(1);
  text = base::trim_unicode_white_space(text);
  // std::from_chars accepts no leading plus, so one is removed here. " +150 % " is thus reduced to
  // "150" and gives the factor 1.5.
  if (text.starts_with('+')) text.remove_prefix(1);
  float percent = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), percent);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  // Written as a negated range so that NaN, which from_chars can parse and which fails every
  // comparison, is refused too.
  if (!(percent >= 8 && percent <= 6400)) return std::nullopt;
  return DefaultZoom{DefaultZoom::Kind::Custom, percent / 100};
}

DefaultZoom replaced_default_zoom(DefaultZoom current, DefaultZoom chosen) noexcept {
  // A fit mode carries no factor of its own, so the earlier one is kept: choosing fit-page over a
  // custom 1.5 gives fit-page with 1.5 still stored.
  if (chosen.kind != DefaultZoom::Kind::Custom) chosen.factor = current.factor;
  return chosen;
}

std::string format_default_zoom(DefaultZoom zoom) {
  switch (zoom.kind) {
    case DefaultZoom::Kind::FitWidth: return "fit-width";
    case DefaultZoom::Kind::FitPage: return "fit-page";
    case DefaultZoom::Kind::Custom: break;
  }
  // Only whole percents are written, so 0.125 becomes "13%" and reads back as 0.13.
  const double percent = std::round(static_cast<double>(zoom.factor) * 100);  // halves away from zero
  // Checked before the cast, since converting a NaN, an infinity or a number too large for long
  // long is undefined.
  if (!std::isfinite(percent) || std::fabs(percent) > 1e15) return "100%";
  return std::to_string(static_cast<long long>(percent)) + "%";
}

}  // namespace quirelet::ui
