// What the field placer derives from a field's settings: picture sizes, widget colours and
// border, the action of a click script, choice options, date pictures and value conversions.
#include <algorithm>
#include <unordered_set>

#include "quirelet/base/utf.hpp"
#include "quirelet/xfa/date_picture.hpp"
#include "quirelet/xfa/layout_steps.hpp"
#include "quirelet/xfa/pdf_writer.hpp"

namespace quirelet::xfa {
namespace {

// High byte first: 0x01 0x2C gives 300. There is no bounds check, so callers make sure that at + 1
// lies inside the span.
std::uint32_t be16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 8 | b[at + 1];
}
std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return be16(b, at) << 16 | be16(b, at + 2);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> jpeg_pixel_size(std::span<const std::uint8_t> b) {
  // Starts after the two bytes of the start marker, which the caller has checked, and walks from
  // segment to segment until a frame header turns up.
  std::size_t pos = 2;
  while (pos + 4 <= b.size()) {
    if (b[pos] != 0xFF) return std::nullopt;
    const std::uint8_t marker = b[pos + 1];
    // A marker may be preceded by extra 0xFF fill bytes; they are skipped one at a time.
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    // These markers stand alone with no length field, so reading one would take the next marker's
    // bytes for a length.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    const std::uint32_t length = be16(b, pos + 2);
    // 0xC4, 0xC8 and 0xCC lie in the range of the frame markers but do not start a frame.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (pos + 9 > b.size()) return std::nullopt;
      // The header stores the height at offset 5 and the width at offset 7, while the pair is
      // width first.
      return std::pair{be16(b, pos + 7), be16(b, pos + 5)};
    }
    // The length counts its own two bytes, so a smaller value is malformed. The step of 2 + length
    // adds the marker's two bytes.
    if (length < 2) return std::nullopt;
    pos += 2 + length;
  }
  return std::nullopt;
}

std::string_view trim(std::string_view text) {
  return base::trim_unicode_white_space(text);
}

// The lines of a text, each without a carriage return before its line feed.
std::vector<std::string_view> value_lines(std::string_view text) {
  // The result has at least one line, even for an empty text, and field_value_text relies on that
  // when it takes the front. The lines are views into the text and must not outlive it.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

// The format is told from the leading bytes alone. Unknown formats, headers that are too short and
// sizes with a zero side give no result, so callers can divide by either side.
std::optional<std::pair<std::uint32_t, std::uint32_t>> image_pixel_size(std::span<const std::uint8_t> b) {
  std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
  static constexpr std::uint8_t kPng[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8) {
    size = jpeg_pixel_size(b);
  } else if (b.size() >= 24 && std::equal(kPng, kPng + 8, b.begin()) && b[12] == 'I' && b[13] == 'H' && b[14] == 'D' &&
             b[15] == 'R') {
    // Reading the height touches bytes 20 to 23, hence the minimum of 24 above.
    size = std::pair{be32(b, 16), be32(b, 20)};
  } else if (b.size() >= 10 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8' &&
             (b[4] == '7' || b[4] == '9') && b[5] == 'a') {
    // GIF stores the low byte first, so be16 does not fit here: 0x2C 0x01 gives 300.
    size = std::pair{static_cast<std::uint32_t>(b[6] | b[7] << 8), static_cast<std::uint32_t>(b[8] | b[9] << 8)};
  }
  if (size && (size->first == 0 || size->second == 0)) return std::nullopt;
  return size;
}

ResolvedBorder resolve_border(const std::optional<XfaBorder>& ui_border, bool white_background) {
  ResolvedBorder out;
  if (!ui_border) {
    // Without border settings the widget gets a black border, and white_background matters only in
    // this case.
    out.border_colour = XfaColor{0, 0, 0};
    if (white_background) out.background_colour = XfaColor{1, 1, 1};
    return out;
  }
  // An edge counts if the border and the edge are both visible and its thickness is above 0.
  std::array<bool, 4> counts{};
  if (ui_border->presence == XfaPresence::Visible)
    for (std::size_t i = 0; i < 4; ++i)
      counts[i] = ui_border->edges[i].presence == XfaPresence::Visible && ui_border->edges[i].thickness > 0;
  const std::size_t counted = static_cast<std::size_t>(std::count(counts.begin(), counts.end(), true));
  if (counted == 0) {
    out.border_style = EdgeMode::None;
  } else if (counted == 1 && counts[2]) {
    // Only a lone edge at index 2 makes an underline; a lone edge at another index gives a solid
    // border.
    out.border_style = EdgeMode::Underline;
  } else {
    out.border_style = EdgeMode::Solid;
  }
  out.border_width = 0.5;
  // The widget has one colour and one width, so the first counting edge decides both. A thickness
  // of 20 becomes 12 and one of 0.05 becomes 0.1; if none counts, the width stays 0.5 and the
  // colour unset.
  for (std::size_t i = 0; i < 4; ++i) {
    if (!counts[i]) continue;
    out.border_colour = ui_border->edges[i].color;
    out.border_width = std::clamp(ui_border->edges[i].thickness, 0.1, 12.0);
    break;
  }
  if (ui_border->presence == XfaPresence::Visible && ui_border->fill) out.background_colour = ui_border->fill;
  return out;
}

// Turns the first click script into a built-in action if it is a single statement of a known kind,
// and otherwise keeps it as a script. Later click scripts are not looked at.
std::optional<ButtonAction> click_button_action(const std::vector<XfaScript>& events) {
  const auto click =
      std::find_if(events.begin(), events.end(), [](const XfaScript& e) { return e.activity == "click"; });
  if (click == events.end()) return std::nullopt;
  const std::string& script = click->code;
  // Closing semicolons are dropped only in this view, so that "xfa.host.resetData();" still counts
  // as one statement; a kept script is passed on unchanged.
  std::string_view s = trim(script);
  while (!s.empty() && s.back() == ';') s.remove_suffix(1);
  const auto has = [&](std::string_view word) { return script.find(word) != std::string::npos; };
  // With several statements or lines, a built-in action would do only part of the work, so the
  // script is kept whole.
  if (s.find(';') != std::string_view::npos || s.find('\n') != std::string_view::npos) {
    if (trim(script).empty()) return std::nullopt;
    return ButtonAction::Script{script};
  }
  if (has("resetData")) return ButtonAction::ResetForm{};
  if (has("host.print") || has("execMenuItem(\"Print\")")) return ButtonAction::Print{};
  if (has("SaveAs") || has("execMenuItem(\"Save\")")) return ButtonAction::SaveAs{};
  if (const auto launch = find_launch_url(script)) {
    // Both offsets are added up because find_quote searches the rest of the script and counts from
    // there.
    const std::size_t after = *launch + std::string_view("launchURL(").size();
    const auto offset = find_quote(std::string_view(script).substr(after));
    if (!offset) return std::nullopt;
    const std::size_t quote = after + *offset;
    // The address ends at the next quote of the same kind, so the other kind may occur inside it.
    // A missing opening or closing quote gives no action.
    const std::size_t close = script.find(script[quote], quote + 1);
    if (close == std::string::npos) return std::nullopt;
    return ButtonAction::Uri{script.substr(quote + 1, close - quote - 1)};
  }
  if (trim(script).empty()) return std::nullopt;
  return ButtonAction::Script{script};
}

std::vector<std::pair<std::string, std::string>> choice_item_pairs(std::span<const std::string> display_items,
                                                                   std::span<const std::string> save_items,
                                                                   std::size_t start) {
  // Each pair holds the export value first and the shown text second.
  std::vector<std::pair<std::string, std::string>> options;
  options.reserve(display_items.size());
  for (std::size_t i = 0; i < display_items.size(); ++i) {
    // start shifts the save list against the display list: with start 1, shown A, B and saved x,
    // 1, 2 give (1, A) and (2, B). Items past the end of the save list export their own text.
    const std::size_t j = start + i;
    options.emplace_back(j < save_items.size() ? save_items[j] : display_items[i], display_items[i]);
  }
  return options;
}

std::string picture_to_date_format(const std::optional<std::string>& edit_picture) {
  std::string_view picture = edit_picture ? std::string_view(*edit_picture) : std::string_view();
  // The part inside the braces is the pattern: "date{DD.MM.YYYY}" ends up as "dd.mm.yyyy". Without
  // a closing brace the whole text is tested.
  if (const std::size_t open = picture.find('{'); open != std::string_view::npos) {
    if (const std::size_t close = picture.find('}', open + 1); close != std::string_view::npos)
      picture = picture.substr(open + 1, close - open - 1);
  }
  picture = trim(picture);
  // One character outside this set, a lower-case letter included, makes the whole picture
  // unusable, and the default format is returned instead.
  const bool usable = !picture.empty() && std::all_of(picture.begin(), picture.end(), [](char c) {
    return std::string_view("YMDEJ-/., :").find(c) != std::string_view::npos;
  });
  if (!usable) return "yyyy-mm-dd";
  std::string out(picture);
  for (char& c : out) {
    // E is turned into d before the general lower-casing, so "EEE" becomes "ddd".
    if (c == 'E') c = 'd';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<std::string> caption_plain_text(const XfaValue& value) {
  if (const auto* text = std::get_if<XfaValueText>(&value.value)) return text->text;
  if (const auto* rich = std::get_if<XfaValueRichText>(&value.value)) return rich_text_to_plain(rich->paragraphs);
  // No result differs from an empty text: the value is of a kind that has no text.
  return std::nullopt;
}

// A text that is already a save value is kept before display items are tried. With shown 1, 2 and
// saved 2, 3, the text "2" stays "2" and does not become "3". A text found in neither list is
// returned unchanged.
std::string choice_export_value(const XfaField& field, std::string_view text) {
  if (field.save_items.empty()) return std::string(text);
  if (std::find(field.save_items.begin(), field.save_items.end(), text) != field.save_items.end())
    return std::string(text);
  for (std::size_t i = 0; i < field.display_items.size() && i < field.save_items.size(); ++i)
    if (field.display_items[i] == text) return field.save_items[i];
  return std::string(text);
}

// Fields other than choice lists keep their text as it is, line breaks included. A single choice
// uses just the first line of the value, trimmed.
std::string field_value_text(const XfaField& field, std::string_view text) {
  if (field.ui_kind != XfaUiKind::ChoiceList) return std::string(text);
  const std::vector<std::string_view> lines = value_lines(text);
  if (!field.multi_select) return choice_export_value(field, trim(lines.front()));
  // There can be no more choices than items shown, but at least one is let through when the list
  // is empty.
  const std::size_t most = std::max<std::size_t>(field.display_items.size(), 1);
  std::vector<std::string> values;
  for (std::string_view line : lines) {
    const std::string_view trimmed = trim(line);
    if (trimmed.empty()) continue;
    std::string value = choice_export_value(field, trimmed);
    // Duplicates are found after conversion, so a shown text and its save value count as one. With
    // shown Red, Green and saved r, g, the lines Red, r, Green give "r" and "g".
    if (std::find(values.begin(), values.end(), value) != values.end()) continue;
    values.push_back(std::move(value));
    if (values.size() == most) break;
  }
  std::string joined;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) joined += '\n';
    joined += values[i];
  }
  return joined;
}

std::string date_display_value(const std::optional<std::string>& date_picture, std::string_view value) {
  // Without a picture the raw value is shown unchanged.
  if (!date_picture) return std::string(value);
  return format_date_by_picture(value, *date_picture);
}

}  // namespace quirelet::xfa
