// The variable text of text fields, combo boxes and list boxes: the font the form's resources
// offer for the default appearance, the widget's frame, and the single-line, comb, multi-line
// and list-row layouts, each piece of text placed with its own text matrix.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <system_error>
#include <tuple>
#include <vector>

#include "field_text_fonts.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/fonts/unicode_cmap_text.hpp"
#include "quirelet/forms/af_format.hpp"
#include "quirelet/forms/field_readers.hpp"
#include "widget_appearance.hpp"
#include "widget_border.hpp"

namespace quirelet::forms::detail {

namespace {

// Masks tested against field.flags. In the PDF numbering of /Ff bits, which starts at 1, they are
// bits 13, 14 and 25.
constexpr std::uint32_t kFlagMultiline = 0x1000;
constexpr std::uint32_t kFlagPassword = 0x2000;
constexpr std::uint32_t kFlagComb = 0x1000000;
constexpr double kLeading = 1.15;
constexpr double kSmallestSize = 4;
// Upper end of the automatic sizes. A list box with an automatic size uses it directly, with no
// fitting.
constexpr double kLargestAutoSize = 12;
constexpr std::string_view kHighlight = "0.6 0.75 0.86 rg";

std::string num(double value) {
  return annot::format_number(value);
}

// Looks only at the characters used: signs, dots and digits with at least one digit. "-.5" passes,
// while "1e1" and a lone "-" do not.
bool is_number_token(std::string_view token) {
  if (token.empty() || token.find_first_not_of("+-.0123456789") != std::string_view::npos) return false;
  return token.find_first_of("0123456789") != std::string_view::npos;
}

// A font size is read as any floating-point text ("1e1" is 10), as long as the whole token is
// the number; content-stream number syntax alone would read such a size as automatic.
std::optional<double> real_number(std::string_view token) {
  // std::from_chars accepts a leading minus but no leading plus, so the plus is dropped first.
  if (token.starts_with('+')) token.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  // A leftover tail refuses "12pt". The finite check is needed because from_chars also reads "inf"
  // and "nan".
  if (error != std::errc{} || end != token.data() + token.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Cuts UTF-8 text before each byte that is not a continuation byte (10xxxxxx), without checking
// that the sequences are well formed. The pieces are views into the argument, so that text must
// outlive them.
std::vector<std::string_view> code_points(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    out.push_back(text.substr(start, next - start));
    start = next;
  }
  return out;
}

// The font to write with. The name serves twice, as the key in the /Font resources and as the
// operand of Tf, and the two must agree.
struct FontChoice {
  std::string name;
  cos::CosObject value;
  std::optional<fonts::UnicodeCmapForm> unicode;  // a Type0 font's Unicode CMap
};

// The form's own font under the DA's name when it can show single-byte text or is a Type0 font
// in a Unicode CMap; Helvetica else.
FontChoice choose_font(const cos::CosDocument& doc, std::string_view font_name) {
  if (const std::optional<cos::CosObject> entry = form_font_entry(doc, font_name)) {
    const cos::ObjectRef font = doc.resolve(*entry);
    const cos::CosDictionary* font_dict = font->dictionary_of();
    const auto subtype = font_dict != nullptr ? font_dict->get_name("Subtype") : std::nullopt;
    const auto base = font_dict != nullptr ? font_dict->get_name("BaseFont") : std::nullopt;
    const bool simple = subtype && (*subtype == "Type1" || *subtype == "MMType1" || *subtype == "TrueType");
    // These two fonts have built-in encodings in which letter codes draw other signs, so ordinary
    // text under them would be unreadable.
    const bool symbolic = base && (*base == "Symbol" || *base == "ZapfDingbats");
    if (simple && !symbolic) return {std::string(font_name), entry->clone(), std::nullopt};
    const auto encoding = font_dict != nullptr ? font_dict->get_name("Encoding") : std::nullopt;
    // A Type0 font is taken only when its encoding name is one unicode_cmap_form knows; otherwise
    // the codes to write for a character would be unknown.
    if (subtype == "Type0" && encoding) {
      if (const auto form = fonts::unicode_cmap_form(*encoding)) return {std::string(font_name), entry->clone(), form};
    }
  }
  // The name changes along with the font, so the content stream has to use the chosen name and not
  // the one in the DA.
  return {"Helv", annot::standard_font_dictionary("Helvetica"), std::nullopt};
}

// An absent key and a value that is no integer both give nullopt, which lets each caller supply
// its own default: the field's quadding for /Q, zero for /TI.
std::optional<std::int64_t> widget_integer(const cos::CosDocument& doc, const cos::CosDictionary& widget,
                                           std::string_view key) {
  const cos::CosObject* value = widget.get(key);
  if (value == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = doc.resolve(*value);
  return resolved->integer_value();
}

// The widget's own /DA wins over the field's. One that does not resolve to a string is passed over
// as if it were absent.
std::string widget_da(const cos::CosDocument& doc, const cos::CosDictionary& widget, const FormField& field) {
  if (const cos::CosObject* da = widget.get("DA")) {
    const cos::ObjectRef resolved = doc.resolve(*da);
    if (const cos::CosString* text = resolved->as_string()) return cos::decode_text_string(*text);
  }
  return field.default_appearance;
}

// Measures of the box being filled, with the origin at its lower left corner. The builder sets
// margin to the frame's inset plus 2 and available to the width between the margins, but at least
// 1. Width 100 with inset 1 gives margin 3 and available 94.
struct Layout {
  double width = 1;   // W
  double height = 1;  // H
  double margin = 2;  // p
  double available = 1;
  std::int64_t quadding = 0;
};

// Left edge of a text for its quadding: 1 centres, 2 aligns right, and any other value aligns
// left. With width 100, margin 3 and a text 40 wide, the results are 30, 57 and 3.
double aligned_x(const Layout& layout, double text_width) {
  if (layout.quadding == 1) return layout.margin + (layout.available - text_width) / 2;
  if (layout.quadding == 2) return layout.width - layout.margin - text_width;
  return layout.margin;
}

// One line, or one character per comb cell; the size shrinks to fit when automatic.
double single_line(std::string& out, FieldTextFonts& writer, const Layout& layout, double size, std::string_view text,
                   std::optional<std::uint64_t> comb_cells) {
  // Size 0 stands for automatic. The size settled on is returned because the caller writes it into
  // the Tf operator.
  double s = size;
  if (s == 0) {
    // The height between the margins sets the first guess, held within 4 to 12. Height 16 with
    // margin 3 leaves 10, and 10 / 1.15 gives about 8.7.
    s = std::min(std::max((layout.height - 2 * layout.margin) / kLeading, kSmallestSize), kLargestAutoSize);
    const double width = writer.width(text, s);
    // Width is taken as proportional to size, so one rescaling is enough: text 188 wide at size 12
    // in 94 units drops to 6. Below 4 it stops shrinking and the clip cuts the text. Comb text is
    // left out, since each character is placed in its own cell.
    if (!comb_cells && width > layout.available) s = std::max(s * layout.available / width, kSmallestSize);
  }
  // Centres a band 0.925 of the size high and puts the baseline 0.207 of the size above its
  // bottom. Height 20 at size 12 gives 4.45 + 2.484, about 6.93.
  const double y = (layout.height - 0.925 * s) / 2 + 0.207 * s;
  if (comb_cells) {
    // Cells divide the full width, margins included, and quadding plays no part. The count must
    // not be zero, which the caller ensures. With width 100 and 5 cells, a character 6 wide in the
    // third cell starts at 40 + 7 = 47.
    const double cell = layout.width / static_cast<double>(*comb_cells);
    std::uint64_t i = 0;
    for (const std::string_view c : code_points(text)) {
      // Characters beyond the last cell are not drawn.
      if (i >= *comb_cells) break;
      const double cw = writer.width(c, s);
      writer.write_text_at(out, static_cast<double>(i) * cell + (cell - cw) / 2, y, c, s);
      ++i;
    }
    return s;
  }
  writer.write_text_at(out, aligned_x(layout, writer.width(text, s)), y, text, s);
  return s;
}

double multi_line(std::string& out, FieldTextFonts& writer, const Layout& layout, double size, std::string_view text) {
  const auto measure = [&writer](std::string_view piece, double at) { return writer.width(piece, at); };
  double s = size;
  if (s == 0) {
    s = kLargestAutoSize;
    // Text is wrapped again at each trial size because the line breaks move with it. The size
    // falls by 0.5 until the lines fit, and 4 is accepted even if they do not. With 34 units of
    // height, three lines need 34.5 at size 10 and about 32.8 at 9.5, so 9.5 is taken if there are
    // still three lines.
    while (s > kSmallestSize) {
      const auto lines = fonts::wrap_text_lines(text, s, layout.available, measure);
      if (static_cast<double>(lines.size()) * s * kLeading <= layout.height - 2 * layout.margin) break;
      s -= 0.5;
    }
  }
  // Baseline of the first line, 0.85 of the size below the top margin. PDF y grows upwards, so
  // later lines subtract from it.
  double y = layout.height - layout.margin - 0.85 * s;
  for (const std::string& line : fonts::wrap_text_lines(text, s, layout.available, measure)) {
    // A baseline more than one size below the bottom edge is out of sight, and so is all that
    // follows. Lines only partly outside are still written and left to the clip.
    if (y < -s) break;
    writer.write_text_at(out, aligned_x(layout, writer.width(line, s)), y, line, s);
    y -= kLeading * s;
  }
  return s;
}

// Turns an export value into the text shown for it; the first matching option wins. A value that
// matches no option is shown as it stands.
std::string display_of(const FormField& field, const std::string& value) {
  for (const FieldOption& option : field.options)
    if (option.export_value == value) return option.display_text;
  return value;
}

// The rows of a list box: the first option drawn and how many rows lie wholly inside the box.
struct ListRows {
  std::size_t first = 0;
  std::size_t count = 0;
};

// Rows start at the top index unless the first selected option would then be out of sight: the
// list is scrolled just far enough to show it, as a viewer scrolls a list to its selection, so a
// one-row box shows the chosen option and not the first one.
ListRows list_rows(double text_top, double row, std::size_t options, std::size_t top,
                   std::optional<std::size_t> selected) {
  ListRows rows{top, 0};
  // y is the bottom edge of the candidate row, so only whole rows count. From a text top of 47
  // with rows of 13.8 the edges are 33.2, 19.4 and 5.6, which makes three rows.
  for (double y = text_top - row; y >= 0 && rows.count < options; y -= row) ++rows.count;
  // Without a selection the top index stands even if it lies past the last option; the caller's
  // loop then draws no rows.
  if (!selected) return rows;
  if (*selected < rows.first) rows.first = *selected;
  // The caller draws one row even when none fits, so scrolling has to count that row as well.
  const std::size_t shown = std::max<std::size_t>(rows.count, 1);
  // Places the selected option in the last visible row. With 3 rows from index 0 and option 5
  // selected, first becomes 3 and rows 3, 4 and 5 are shown.
  if (*selected >= rows.first + shown) rows.first = *selected + 1 - shown;
  return rows;
}

}  // namespace

// Follows /AcroForm, /DR, /Font and then the name, resolving references on the way. A step that is
// absent or not a dictionary ends in nullopt. The entry is cloned unresolved, so it can go into
// new resources as it is.
std::optional<cos::CosObject> form_font_entry(const cos::CosDocument& doc, std::string_view font_name) {
  const auto form = acroform_dictionary(doc);
  if (!form) return std::nullopt;
  const cos::CosObject* dr = form->get("DR");
  const cos::ObjectRef resources = dr != nullptr ? doc.resolve(*dr) : cos::ObjectRef{};
  const cos::CosDictionary* resource_dict = resources ? resources->dictionary_of() : nullptr;
  const cos::CosObject* fonts = resource_dict != nullptr ? resource_dict->get("Font") : nullptr;
  const cos::ObjectRef font_table = fonts != nullptr ? doc.resolve(*fonts) : cos::ObjectRef{};
  const cos::CosDictionary* table = font_table ? font_table->dictionary_of() : nullptr;
  const cos::CosObject* entry = table != nullptr ? table->get(font_name) : nullptr;
  if (entry == nullptr) return std::nullopt;
  return entry->clone();
}

// Splits the string into tokens, then looks back from each operator to its operands. A later
// operator replaces what an earlier one set. "0 g /Helv 12 Tf" yields the font Helv, size 12 and
// the colour "0 g".
DefaultAppearance parse_da_text(std::string_view da) {
  DefaultAppearance result;
  std::vector<std::string_view> tokens;
  std::size_t pos = 0;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0'; };
  while (pos < da.size()) {
    while (pos < da.size() && space(da[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < da.size() && !space(da[pos])) ++pos;
    if (pos > start) tokens.push_back(da.substr(start, pos - start));
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view op = tokens[i];
    if (op == "Tf" && i >= 2) {
      // The name is later looked up as a dictionary key, which carries no slash.
      std::string_view font = tokens[i - 2];
      while (font.starts_with('/')) font.remove_prefix(1);
      result.font_name = std::string(font);
      const auto size = real_number(tokens[i - 1]);
      // An unreadable or negative size becomes 0, which the layouts treat as automatic; sizes
      // above 300 are cut to 300.
      result.font_size = size && *size >= 0 ? std::min(*size, 300.0) : 0;
      continue;
    }
    // Operand counts of the grey, RGB and CMYK fill operators. Zero marks any other token, and an
    // operator with too few tokens before it is ignored.
    const std::size_t operands = op == "g" ? 1 : op == "rg" ? 3 : op == "k" ? 4 : 0;
    if (operands == 0 || i < operands) continue;
    bool numeric = true;
    for (std::size_t k = i - operands; k < i; ++k) numeric = numeric && is_number_token(tokens[k]);
    // The operands are copied into the content stream, so a colour with a non-numeric operand is
    // dropped and the one found before it stays.
    if (!numeric) continue;
    std::string color;
    for (std::size_t k = i - operands; k < i; ++k) color += std::string(tokens[k]) + " ";
    result.color_op = color + std::string(op);
  }
  return result;
}

cos::CosObject build_text_appearance(cos::CosDocument& doc, const FormField& field, const FieldWidget& widget,
                                     std::span<const std::string> texts, bool apply_format) {
  std::vector<std::string> shown(texts.begin(), texts.end());
  // Built-in formatting applies to a single value of a text field or combo box. Callers pass
  // apply_format as false when the text is already in its display form.
  if (apply_format && shown.size() == 1 && (field.kind == FieldKind::Text || field.kind == FieldKind::Combo) &&
      !std::holds_alternative<NoFormat>(field.format))
    shown.front() = format_field_value(field.format, shown.front());

  // A widget object that holds no dictionary is treated as an empty one, so the field's own /DA
  // and /Q apply.
  const cos::ObjectRef object = doc.get_object(widget.id.number);
  const cos::CosDictionary widget_dict =
      object->dictionary_of() != nullptr ? *object->dictionary_of() : cos::CosDictionary{};
  Layout layout;
  const AppearanceGeometry geometry = appearance_geometry(widget.rect, widget.rotation);
  layout.width = geometry.width;
  layout.height = geometry.height;
  const DefaultAppearance da = parse_da_text(widget_da(doc, widget_dict, field));
  FontChoice font = choose_font(doc, da.font_name);
  // The frame comes before the margins because its inset decides them.
  BorderDrawing frame = widget_border_and_background(doc, widget_dict, layout.width, layout.height);
  layout.quadding = widget_integer(doc, widget_dict, "Q").value_or(field.quadding);
  layout.margin = frame.inset + 2;
  layout.available = std::max(layout.width - 2 * layout.margin, 1.0);

  // The field's font first; fallback fonts join it for characters it cannot write.
  cos::CosDictionary fonts_dict;
  fonts_dict.set(font.name, std::move(font.value));
  // Text operators are gathered apart from the rest: an automatic size is known only after layout,
  // yet Tf must stand ahead of them.
  std::string text_lines;
  double size = da.font_size;
  if (field.kind == FieldKind::List) {
    size = size == 0 ? kLargestAutoSize : size;
    const double row = kLeading * size;
    const auto is_shown = [&](const FieldOption& option) {
      return std::find(shown.begin(), shown.end(), option.export_value) != shown.end();
    };
    // Only the first selected option steers the scrolling; every selected row in view is
    // highlighted below.
    const auto selected = std::ranges::find_if(field.options, is_shown);
    // A negative top index counts as 0. The upper limit applied below keeps the conversion to
    // size_t and the later addition in range.
    const std::int64_t top = std::max<std::int64_t>(widget_integer(doc, widget_dict, "TI").value_or(0), 0);
    const ListRows rows = list_rows(
        layout.height - layout.margin, row, field.options.size(),
        static_cast<std::size_t>(std::min<std::int64_t>(top, std::numeric_limits<std::int32_t>::max())),
        selected == field.options.end() ? std::nullopt
                                        : std::optional(static_cast<std::size_t>(selected - field.options.begin())));
    const std::size_t end = std::min(field.options.size(), rows.first + std::max<std::size_t>(rows.count, 1));
    std::vector<std::string> row_texts;
    for (std::size_t i = rows.first; i < end; ++i) row_texts.push_back(field.options[i].display_text);
    FieldTextFonts writer(doc, row_texts, font.name, font.unicode);
    // A box lower than one row still shows its first row, centred and cut by the clip.
    double y = rows.count == 0 ? (layout.height + row) / 2 : layout.height - layout.margin;
    for (std::size_t i = rows.first; i < end; ++i) {
      // y becomes the bottom edge of this row, and the baseline sits a quarter of the size above
      // it. Height 50, margin 3 and size 12 give a first edge at 33.2 and a baseline at 36.2.
      y -= row;
      const FieldOption& option = field.options[i];
      // The highlight goes into the frame's content, which is painted before the text, so the text
      // stays on top. It spans the width inside the border.
      if (is_shown(option))
        frame.content += std::string(kHighlight) + "\n" + num(frame.inset) + " " + num(y) + " " +
                         num(layout.width - 2 * frame.inset) + " " + num(row) + " re f\n";
      writer.write_text_at(text_lines, layout.margin, y + 0.25 * size, option.display_text, size);
    }
    writer.add_resources(fonts_dict);
  } else {
    std::string text;
    if (field.kind == FieldKind::Combo) {
      // Several values are joined as "A, B", each shown by its option's display text.
      for (std::size_t i = 0; i < shown.size(); ++i) text += (i > 0 ? ", " : "") + display_of(field, shown[i]);
    } else if (!shown.empty()) {
      text = shown.front();
    }
    const bool password = (field.flags & kFlagPassword) != 0 && !text.empty();
    // One asterisk per code point, not per byte. Masking comes before the writer is built and the
    // text measured, so both see only the asterisks.
    if (password) text = std::string(code_points(text).size(), '*');
    FieldTextFonts writer(doc, std::span(&text, 1), font.name, font.unicode);
    // The multi-line flag counts for text fields only; a combo box with that bit set still gets a
    // single line.
    if (field.kind == FieldKind::Text && (field.flags & kFlagMultiline) != 0) {
      size = multi_line(text_lines, writer, layout, size, text);
    } else {
      std::optional<std::uint64_t> comb;
      // Comb cells need a maximum length to count them. Zero is refused because the cell width is
      // divided by it.
      if ((field.flags & kFlagComb) != 0 && (field.flags & kFlagMultiline) == 0 && field.max_len &&
          *field.max_len != 0 && !password)
        comb = field.max_len;
      size = single_line(text_lines, writer, layout, size, text, comb);
    }
    writer.add_resources(fonts_dict);
  }

  // The clip keeps text off the border, and q and Q confine it and the colour to this block. The
  // /Tx marks enclose the variable text, the part a viewer may replace when the value changes.
  const double b = frame.inset;
  std::string content = frame.content;
  content += "/Tx BMC\nq\n" + num(b) + " " + num(b) + " " + num(layout.width - 2 * b) + " " +
             num(layout.height - 2 * b) + " re W n\nBT\n/" + font.name + " " + num(size) + " Tf\n" + da.color_op +
             "\n" + text_lines + "ET\nQ\nEMC\n";
  cos::CosDictionary resources;
  resources.set("Font", cos::CosObject(std::move(fonts_dict)));
  return form_xobject_stream(geometry, content, std::move(resources));
}

}  // namespace quirelet::forms::detail
