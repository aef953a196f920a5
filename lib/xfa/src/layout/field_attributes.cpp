#include "quirelet/xfa/field_attributes.hpp"

#include <algorithm>
#include <array>

#include "../text.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::xfa {

namespace {

constexpr std::string_view kDateLetters = "YMDEJ-/., :";
constexpr std::string_view kDefaultDatePicture = "yyyy-mm-dd";

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool asks_to_print(std::string_view script) {
  return contains(script, "host.print") || contains(script, R"(execMenuItem("Print"))");
}

bool asks_to_save(std::string_view script) {
  return contains(script, "SaveAs") || contains(script, R"(execMenuItem("Save"))");
}

// The text between the first quote after launchURL( and the next quote of the same kind.
std::optional<ClickAction> launch_url_action(std::string_view script, std::size_t call) {
  const std::string_view rest = script.substr(call + std::string_view("launchURL(").size());
  const auto open = find_quote(rest);
  if (!open) return std::nullopt;
  const std::size_t close = rest.find(rest[*open], *open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return ClickUri{std::string(rest.substr(*open + 1, close - *open - 1))};
}

bool edge_counts(const XfaEdge& edge) {
  return edge.presence == XfaPresence::Visible && edge.thickness > 0;
}

}  // namespace

std::string date_picture_format(const std::optional<std::string>& edit_picture) {
  std::string_view picture = edit_picture ? std::string_view(*edit_picture) : std::string_view();
  if (const std::size_t open = picture.find('{'); open != std::string_view::npos) {
    if (const std::size_t close = picture.find('}', open + 1); close != std::string_view::npos) {
      picture = picture.substr(open + 1, close - open - 1);
    }
  }
  picture = detail::trim(picture);
  const bool plain_date = !picture.empty() && std::ranges::all_of(picture, [](char c) {
    return kDateLetters.find(c) != std::string_view::npos;
  });
  if (!plain_date) return std::string(kDefaultDatePicture);
  std::string out;
  out.reserve(picture.size());
  for (char c : picture) {
    if (c == 'E') c = 'd';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out += c;
  }
  return out;
}

std::optional<std::size_t> find_launch_url(std::string_view text) {
  const std::size_t at = text.find("launchURL(");
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

std::optional<std::size_t> find_quote(std::string_view text) {
  const std::size_t at = text.find_first_of("'\"");
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

std::optional<ClickAction> classify_click_script(const std::vector<XfaScript>& events) {
  const auto click = std::ranges::find_if(events, [](const XfaScript& e) { return e.activity == "click"; });
  if (click == events.end()) return std::nullopt;
  const std::string_view script = click->code;
  const bool blank = detail::trim(script).empty();
  const std::string_view statement = fonts::trim_trailing_semicolons(detail::trim(script));
  const auto as_script = [&]() -> std::optional<ClickAction> {
    if (blank) return std::nullopt;
    return ClickScript{std::string(script)};
  };
  // More than one statement is left to the scripting host as a whole.
  if (contains(statement, ";") || contains(statement, "\n")) return as_script();
  if (contains(script, "resetData")) return ClickResetForm{};
  if (asks_to_print(script)) return ClickPrint{};
  if (asks_to_save(script)) return ClickSaveAs{};
  if (const auto call = find_launch_url(script)) return launch_url_action(script, *call);
  return as_script();
}

WidgetAppearance widget_appearance(const std::optional<XfaBorder>& ui_border, bool white_background) {
  WidgetAppearance out;
  if (!ui_border) {
    out.border_colour = XfaColor{0, 0, 0};
    if (white_background) out.background_colour = XfaColor{1, 1, 1};
    return out;
  }
  const XfaBorder& border = *ui_border;
  const bool visible = border.presence == XfaPresence::Visible;
  std::array<bool, 4> counts{};
  for (std::size_t i = 0; i < 4; ++i) counts[i] = visible && edge_counts(border.edges[i]);
  const auto first = std::ranges::find(counts, true);
  if (first == counts.end()) {
    out.border_style = WidgetBorderStyle::None;
  } else {
    const bool only_bottom = counts[2] && !counts[0] && !counts[1] && !counts[3];
    out.border_style = only_bottom ? WidgetBorderStyle::Underline : WidgetBorderStyle::Solid;
    const XfaEdge& edge = border.edges[static_cast<std::size_t>(first - counts.begin())];
    out.border_colour = edge.color;
    out.border_width = std::clamp(edge.thickness, 0.1, 12.0);
  }
  if (visible && border.fill) out.background_colour = border.fill;
  return out;
}

std::vector<std::pair<std::string, std::string>> choice_options(const XfaField& field) {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(field.display_items.size());
  for (std::size_t i = 0; i < field.display_items.size(); ++i) {
    const std::string& display = field.display_items[i];
    out.emplace_back(i < field.save_items.size() ? field.save_items[i] : display, display);
  }
  return out;
}

}  // namespace quirelet::xfa
