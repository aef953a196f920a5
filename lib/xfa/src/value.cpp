// Template values: text, rich text, images, lines and rectangles.
#include <algorithm>
#include <span>

#include "base64.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "template_readers.hpp"
#include "text.hpp"

namespace quirelet::xfa {

namespace {

// Gathered image text at which an image is abandoned: base64 of 32 MiB and a little more.
constexpr std::size_t kMaxImageText = 44'739'245;
// Bounds the recursion in RichTextWalk, so deeply nested markup cannot exhaust the stack. Content
// below this depth is left out without a note.
constexpr std::size_t kMaxRichTextDepth = 64;
constexpr const char* kImageTooLarge = "an image is larger than 32 MB; it is left out";

// The character style in force at a point of the walk. Unset means that no enclosing element has
// stated the property, which is different from No.
struct XfaRunStyle {
  std::optional<double> size;
  XfaTriState bold = XfaTriState::Unset;
  XfaTriState italic = XfaTriState::Unset;
  XfaTriState underline = XfaTriState::Unset;
};

// One "property: value" pair. Both are views into the style attribute and must not outlive it.
struct Declaration {
  std::string_view property;
  std::string_view value;
};

std::vector<Declaration> style_declarations(std::string_view style) {
  std::vector<Declaration> out;
  std::size_t pos = 0;
  // The last piece needs no semicolon: the search falls back to the end of the text, and pos then
  // becomes size + 1, which ends the loop. A piece without a colon is skipped, so empty pieces
  // from a doubled semicolon do no harm.
  while (pos <= style.size()) {
    const std::size_t semicolon = std::min(style.find(';', pos), style.size());
    const std::string_view piece = style.substr(pos, semicolon - pos);
    if (const auto colon = piece.find(':'); colon != std::string_view::npos)
      out.push_back({detail::trim(piece.substr(0, colon)), detail::trim(piece.substr(colon + 1))});
    pos = semicolon + 1;
  }
  return out;
}

// Numeric weights count as bold from 600 up, so "700" is bold and "500" is not. Other words, such
// as "bolder", are not bold.
bool is_bold_weight(std::string_view value) {
  if (value == "bold") return true;
  const auto number = detail::parse_unsigned(value);
  return number && *number <= 4'294'967'295ULL && *number >= 600;
}

// Starts from a copy of the style in force, so properties the element does not mention are
// inherited. When a property is stated twice the later one wins.
XfaRunStyle derive_style(const XfaRunStyle& in_force, pugi::xml_node element) {
  XfaRunStyle style = in_force;
  const auto attribute = detail::xfa_attribute(element, "style");
  if (!attribute) return style;
  for (const Declaration& d : style_declarations(*attribute)) {
    if (d.property == "font-size") {
      const auto size = parse_measurement(d.value);
      // A stated size that is unreadable or not positive clears the inherited one. "150%" does so,
      // because parse_measurement knows no percentages.
      style.size = size && *size > 0 ? size : std::nullopt;
    } else if (d.property == "font-style") {
      style.italic = (d.value == "italic" || d.value == "oblique") ? XfaTriState::Yes : XfaTriState::No;
    } else if (d.property == "font-weight") {
      style.bold = is_bold_weight(d.value) ? XfaTriState::Yes : XfaTriState::No;
    } else if (d.property == "text-decoration") {
      // Searches inside the value, so "underline line-through" counts. Any value without that
      // word, such as "none", turns an inherited underline off.
      style.underline = d.value.find("underline") != std::string_view::npos ? XfaTriState::Yes : XfaTriState::No;
    }
  }
  return style;
}

// The first text-align with a known word wins, and unknown ones are passed over. The paragraph's
// own attribute is the sole source, so alignment is not inherited from an enclosing element.
std::optional<XfaHAlign> paragraph_alignment(pugi::xml_node p) {
  const auto attribute = detail::xfa_attribute(p, "style");
  if (!attribute) return std::nullopt;
  for (const Declaration& d : style_declarations(*attribute))
    if (d.property == "text-align")
      if (const auto align = parse_h_align(d.value)) return align;
  return std::nullopt;
}

// Flattens nested rich text into a list of paragraphs made of styled runs. walk and walk_inline
// call each other down the tree and append to the last paragraph. finish then drops the empty
// ones, so it is called once, after the walk.
class RichTextWalk {
 public:
  void walk(pugi::xml_node element, const XfaRunStyle& style, std::size_t depth) {
    if (depth > kMaxRichTextDepth) return;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
      if (detail::is_text(child)) {
        if (*child.value() != '\0') add_run(child.value(), style, std::nullopt);
        continue;
      }
      if (child.type() != pugi::node_element) continue;
      const std::string_view name = detail::local_name(child);
      if (name == "p") {
        // The paragraph is opened before its children are walked, because add_run appends to the
        // last one. Another is opened afterwards so that loose text following the element does not
        // join it. If nothing follows, finish drops the extra one.
        start_paragraph(paragraph_alignment(child), false);
        walk(child, derive_style(style, child), depth + 1);
        start_paragraph(std::nullopt, false);
      } else if (name == "br") {
        // Marked as a line break, so that finish keeps it even when it stays empty.
        start_paragraph(std::nullopt, true);
      } else if (name == "a" || name == "b" || name == "i" || name == "u" || name == "span" || name == "font" ||
                 name == "div") {
        walk_inline(child, style, depth);
      } else {
        // Elements with other names are passed through: their text is kept, but their own style
        // attribute is not read.
        walk(child, style, depth + 1);
      }
    }
  }

  // Moves the paragraphs out, so it can be called only on a walk that is being given up. Empty
  // paragraphs survive if a line break made them, except at the end, where they are trimmed. "a",
  // two breaks and "b" give three paragraphs, the middle one empty.
  std::vector<XfaRichParagraph> finish() && {
    std::vector<XfaRichParagraph> kept;
    for (std::size_t i = 0; i < paragraphs_.size(); ++i)
      if (has_content(paragraphs_[i]) || breaks_[i]) kept.push_back(std::move(paragraphs_[i]));
    while (!kept.empty() && !has_content(kept.back())) kept.pop_back();
    return kept;
  }

 private:
  void walk_inline(pugi::xml_node element, const XfaRunStyle& style, std::size_t depth) {
    XfaRunStyle derived = derive_style(style, element);
    const std::string_view name = detail::local_name(element);
    // Applied after the style attribute, so the element name wins: a "b" element stays bold even
    // with font-weight normal.
    if (name == "b") derived.bold = XfaTriState::Yes;
    if (name == "i") derived.italic = XfaTriState::Yes;
    if (name == "u") derived.underline = XfaTriState::Yes;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
      const std::string_view attribute_name = a.name();
      // Compares the name after any prefix, so both "embed" and "xfa:embed" match.
      const auto colon = attribute_name.find(':');
      const std::string_view local =
          colon == std::string_view::npos ? attribute_name : attribute_name.substr(colon + 1);
      if (local != "embed") continue;
      std::string_view reference = a.value();
      while (!reference.empty() && reference.front() == '#') reference.remove_prefix(1);
      // An embedded reference becomes a run without text, placed before the element's own content.
      // Leading "#" signs are already removed, and the first matching attribute is the one used.
      add_run("", derived, std::string(reference));
      break;
    }
    walk(element, derived, depth + 1);
  }

  // A run counts if it has an embedded reference or any text besides white space, so the
  // indentation between paragraph elements does not produce paragraphs.
  static bool has_content(const XfaRichParagraph& p) {
    return std::any_of(p.runs.begin(), p.runs.end(),
                       [](const XfaRichRun& r) { return r.embed_ref || !detail::trim(r.text).empty(); });
  }

  // Appends to both lists together. finish reads them by the same index, so they must stay equal
  // in length.
  void start_paragraph(std::optional<XfaHAlign> align, bool line_break) {
    paragraphs_.push_back(XfaRichParagraph{{}, align});
    breaks_.push_back(line_break);
  }

  void add_run(std::string_view text, const XfaRunStyle& style, std::optional<std::string> embed) {
    // Text can come before any paragraph element. It gets a paragraph of its own, without
    // alignment.
    if (paragraphs_.empty()) start_paragraph(std::nullopt, false);
    paragraphs_.back().runs.push_back(
        XfaRichRun{style.size, std::string(text), std::move(embed), style.bold, style.italic, style.underline});
  }

  // The flag at each index of breaks_ tells whether a line break opened the paragraph at that
  // index.
  std::vector<XfaRichParagraph> paragraphs_;
  std::vector<bool> breaks_;
};

bool is_xml_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// On failure the image becomes an empty value and a note tells why, so the rest of the template
// can still be read.
XfaValue parse_image(pugi::xml_node image, detail::Notes& notes) {
  std::string text;
  for (pugi::xml_node n = image.first_child(); n; n = detail::next_in_document_order(n, image)) {
    if (!detail::is_text(n)) continue;
    for (const char* c = n.value(); *c != '\0'; ++c)
      if (!is_xml_space(*c)) text.push_back(*c);
    // Tested after each text node, so gathering stops before the next one is copied. 32 MiB in
    // base64 takes 44,739,244 characters with padding, which is just under the limit.
    if (text.size() >= kMaxImageText) {
      notes.emplace_back(kImageTooLarge);
      return {};
    }
  }
  std::vector<std::uint8_t> data;
  const auto encoding = detail::xfa_attribute(image, "transferEncoding");
  // A missing transfer encoding means base64. With any other value the gathered characters,
  // already without white space, are taken as the data itself.
  if (!encoding || *encoding == "base64") {
    auto decoded = detail::decode_base64(text);
    if (!decoded) {
      notes.emplace_back("an image's base64 data could not be decoded; it is left out");
      return {};
    }
    data = std::move(*decoded);
  } else {
    data.assign(text.begin(), text.end());
  }
  // Needed besides the limit on the text, since data that is not base64 does not shrink by
  // decoding.
  if (data.size() > kMaxXfaImageBytes) {
    notes.emplace_back(kImageTooLarge);
    return {};
  }
  const auto content_type = detail::xfa_attribute(image, "contentType");
  return {XfaValueImage{std::string(content_type.value_or("")), std::move(data)}};
}

XfaValue parse_ex_data(pugi::xml_node ex_data) {
  const auto content_type = detail::xfa_attribute(ex_data, "contentType");
  const pugi::xml_node body = detail::child_element(ex_data, "body");
  // Either sign is enough for rich text: a content type containing "html" or a body child. The
  // walk starts at the body if there is one and at the element itself otherwise. Anything else is
  // read as plain text.
  if ((content_type && content_type->find("html") != std::string_view::npos) || body)
    return {XfaValueRichText{detail::parse_rich_text(body ? body : ex_data)}};
  return {XfaValueText{detail::xfa_element_text(ex_data)}};
}

}  // namespace

namespace detail {

// Starts with nothing stated, so properties the markup does not mention reach the runs as Unset.
std::vector<XfaRichParagraph> parse_rich_text(pugi::xml_node element) {
  RichTextWalk walk;
  walk.walk(element, XfaRunStyle{}, 0);
  return std::move(walk).finish();
}

// The first child element with a known name decides the value, and unknown ones before it are
// skipped. A missing node or one without a known child gives an empty value.
XfaValue parse_value(pugi::xml_node value, Notes& notes) {
  if (!value) return {};
  for (pugi::xml_node child = value.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = local_name(child);
    if (name == "text" || name == "date" || name == "time" || name == "dateTime" || name == "float" ||
        name == "integer" || name == "decimal" || name == "boolean")
      return {XfaValueText{xfa_element_text(child)}};
    if (name == "exData") return parse_ex_data(child);
    if (name == "image") return parse_image(child, notes);
    if (name == "line") {
      const pugi::xml_node edge = child_element(child, "edge");
      const auto slope = xfa_attribute(child, "slope");
      // The slope flag is true just for "/". A missing or different slope gives false, and a line
      // without an edge element uses the default edge.
      return {XfaValueLine{edge ? parse_edge(edge) : XfaEdge{}, slope && *slope == "/"}};
    }
    // A rectangle is read with parse_border, so its edges are spread over the sides by the same
    // rules.
    if (name == "rectangle") return {XfaValueRectangle{parse_border(child).value_or(XfaBorder{})}};
  }
  return {};
}

}  // namespace detail

// Newlines go between paragraphs, not after the last. Runs that hold an embedded reference add no
// text of their own.
std::string rich_text_to_plain(const std::vector<XfaRichParagraph>& paragraphs) {
  std::string out;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) out += '\n';
    for (const XfaRichRun& run : paragraphs[i].runs) out += run.text;
  }
  return out;
}

// The notes below are built on this one, so they share its opening words.
std::string image_failure_note(std::string reason) {
  return "an image could not be decoded and is left out: " + std::move(reason);
}
std::string image_error_note(std::string_view decoder_message) {
  return image_failure_note(std::string(decoder_message));
}
std::string short_image_data_note() {
  return image_failure_note("short image data");
}
std::string image_too_large_note() {
  return image_failure_note("image too large");
}

// Takes the fourth byte of each pixel. A buffer that is too short gives fewer values than
// pixel_count: 10 bytes and a count of 3 give 2, as the third alpha would be at index 11. Callers
// must go by the size of the result.
std::vector<std::uint8_t> alpha_channel(const std::vector<std::uint8_t>& rgba, std::size_t pixel_count) {
  std::vector<std::uint8_t> alpha;
  alpha.reserve(pixel_count);
  for (std::size_t i = 0; i < pixel_count && i * 4 + 3 < rgba.size(); ++i) alpha.push_back(rgba[i * 4 + 3]);
  return alpha;
}

// Each separator ends a paragraph, so "a\n\nb" gives three, the middle one holding an empty run.
// Every run is left without style.
std::vector<XfaRichParagraph> text_to_paragraphs(std::string_view text) {
  std::vector<XfaRichParagraph> out;
  std::string piece;
  const auto finish_piece = [&] {
    XfaRichParagraph paragraph;
    paragraph.runs.push_back(XfaRichRun{std::nullopt, std::move(piece), std::nullopt, XfaTriState::Unset,
                                        XfaTriState::Unset, XfaTriState::Unset});
    out.push_back(std::move(paragraph));
    // The string has just been moved from, so clearing it brings it back to a known empty state
    // for the next piece.
    piece.clear();
  };
  std::size_t pos = 0;
  const auto bytes = base::byte_view(text);
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    const char32_t c = base::next_code_point(bytes, pos);
    if (c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029) {
      finish_piece();
    } else {
      // Copies the original bytes instead of encoding the character again, so the text comes
      // through unchanged.
      piece.append(text.substr(start, pos - start));
    }
  }
  // The last piece has no separator after it. Because this runs in any case, empty text still
  // gives one paragraph.
  finish_piece();
  return out;
}

}  // namespace quirelet::xfa
