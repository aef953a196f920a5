/*
 * Turns a document's initial-view settings and the kinds of its form fields into names. Settings
 * held as enums are looked up by position through name_at, while a zoom given as a number goes
 * through percent_text. No input is refused here: an enum value past the end of its table gets the
 * table's first name, and a field kind that is missing or not listed becomes Unknown.
 */
#include "quirelet/automation/records/initial_view_texts.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace quirelet::automation {
namespace {

// The enum value is the index, so the names must stand in the order of the enumerators; one
// inserted in the middle would shift the names after it. The two tables below depend on their
// enums in the same way.
constexpr std::array<std::string_view, 5> kNavigation = {"PageOnly", "Bookmarks", "Pages", "Attachments", "Layers"};
constexpr std::array<std::string_view, 7> kLayouts = {
    "Default",         "SinglePage",     "SinglePageContinuous",    "TwoUp",
    "TwoUpContinuous", "TwoUpCoverPage", "TwoUpContinuousCoverPage"};
constexpr std::array<std::string_view, 6> kMagnifications = {"Default",  "ActualSize", "FitPage",
                                                             "FitWidth", "FitHeight",  "FitVisible"};

// Shortest round-trip digits; exponent form (no plus sign, no leading zeros) for very large and
// very small values, otherwise always with a digit after the decimal point.
std::string percent_text(double value) {
  std::array<char, 64> buffer{};
  const double magnitude = std::fabs(value);
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "inf" : "-inf");
  // 1e16 leaves to_chars as 1e+16 and ends up as 1e16. Zero is excluded by hand because its
  // magnitude is also below 1e-4; it takes the fixed path and gives 0.0, as 125 gives 125.0.
  if (magnitude >= 1e16 || (value != 0 && magnitude < 1e-4)) {
    const auto written = std::to_chars(buffer.begin(), buffer.end(), value, std::chars_format::scientific);
    const std::string text(buffer.begin(), written.ptr);
    const std::size_t e = text.find('e');
    std::string exponent = text.substr(e + 1);
    const bool negative = !exponent.empty() && exponent.front() == '-';
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) exponent.erase(0, 1);
    const std::size_t digits = exponent.find_first_not_of('0');
    // For 0.00005 the exponent text 05 becomes 5, and the result is 5e-5.
    exponent = digits == std::string::npos ? "0" : exponent.substr(digits);
    return text.substr(0, e) + "e" + (negative ? "-" : "") + exponent;
  }
  const auto written = std::to_chars(buffer.begin(), buffer.end(), value, std::chars_format::fixed);
  std::string text(buffer.begin(), written.ptr);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

template <std::size_t N>
std::string_view name_at(const std::array<std::string_view, N>& names, std::size_t index) {
  return index < N ? names[index] : names[0];
}

}  // namespace

std::string_view NavigationPanel::name(organize::InitialPageMode mode) {
  return name_at(kNavigation, static_cast<std::size_t>(mode));
}

std::string_view PageLayout::name(organize::InitialPageLayout layout) {
  return name_at(kLayouts, static_cast<std::size_t>(layout));
}

std::string Magnification::name(const organize::InitialMagnification& magnification) {
  // Percent has to be caught before the table lookup, which has no entry for it and would answer
  // Default.
  if (magnification.kind == organize::InitialMagnification::Kind::Percent) {
    return "Percent(" + percent_text(magnification.percent) + ")";
  }
  return std::string(name_at(kMagnifications, static_cast<std::size_t>(magnification.kind)));
}

std::string_view InspectedFieldKind::name(const std::optional<render::FieldKind>& kind) {
  if (!kind) return "Unknown";
  switch (*kind) {
    case render::FieldKind::Text: return "Text";
    case render::FieldKind::CheckBox: return "CheckBox";
    case render::FieldKind::Radio: return "Radio";
    case render::FieldKind::PushButton: return "PushButton";
    case render::FieldKind::Combo: return "Combo";
    case render::FieldKind::List: return "List";
    case render::FieldKind::Signature: return "Signature";
  }
  return "Unknown";
}

}  // namespace quirelet::automation
