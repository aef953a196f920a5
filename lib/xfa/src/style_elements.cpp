// Style children and the common attributes of template elements.
#include <algorithm>
#include <vector>

#include "template_readers.hpp"
#include "text.hpp"

namespace quirelet::xfa::detail {

namespace {

// A missing attribute and an unreadable one look the same to callers: both give no value.
std::optional<double> measurement_attribute(pugi::xml_node element, std::string_view name) {
  const auto text = xfa_attribute(element, name);
  return text ? parse_measurement(*text) : std::nullopt;
}

// Drops zero and negative values, for sizes where they would mean nothing. NaN would fail the
// comparison and be dropped as well.
std::optional<double> positive(std::optional<double> value) {
  return value && *value > 0 ? value : std::nullopt;
}

std::optional<XfaColor> color_child(pugi::xml_node element) {
  const pugi::xml_node color = child_element(element, "color");
  if (!color) return std::nullopt;
  const auto value = xfa_attribute(color, "value");
  return value ? parse_color(*value) : std::nullopt;
}

// Folds the stroke words into four kinds. Words are compared as they stand, without trimming, and
// a missing or unknown word gives a solid line.
XfaStroke parse_stroke(std::optional<std::string_view> word) {
  if (!word) return XfaStroke::Solid;
  if (*word == "dashed" || *word == "dashDot" || *word == "dashDotDot") return XfaStroke::Dashed;
  if (*word == "dotted") return XfaStroke::Dotted;
  if (*word == "raised" || *word == "lowered" || *word == "etched" || *word == "embossed") return XfaStroke::Relief;
  return XfaStroke::Solid;
}

// Keeps "not stated" apart from "stated as no". With "bold" as the yes word, a missing weight is
// Unset, while "normal" or any other word is No.
XfaTriState tri_state(std::optional<std::string_view> value, std::string_view yes_word) {
  if (!value) return XfaTriState::Unset;
  return *value == yes_word ? XfaTriState::Yes : XfaTriState::No;
}

// The result lies between 1 and 64: "3" gives 3, "0" gives 1 and "200" gives 64. "-1" also gives
// 1, because parse_unsigned refuses the minus sign.
std::uint64_t col_span(pugi::xml_node element) {
  const auto text = xfa_attribute(element, "colSpan");
  if (!text) return 1;
  const auto value = parse_unsigned(trim(*text));
  if (!value) return 1;
  return std::clamp<std::uint64_t>(*value, 1, 64);
}

}  // namespace

std::string xfa_element_text(pugi::xml_node element) {
  std::string text;
  // Walks the whole subtree, so text inside nested elements is gathered too, in document order.
  for (pugi::xml_node n = element.first_child(); n; n = next_in_document_order(n, element)) {
    if (!is_text(n)) continue;
    text += n.value();
    // Stops as soon as the limit is passed, so later nodes are not copied. The cut moves forward
    // to a character boundary, so the result may be a few bytes over kMaxElementText but does not
    // end inside a character.
    if (text.size() > kMaxElementText) {
      text.resize(utf8_boundary_from(text, kMaxElementText));
      break;
    }
  }
  return text;
}

XfaPresence presence_attribute(pugi::xml_node element) {
  return parse_presence(xfa_attribute(element, "presence"));
}

XfaEdge parse_edge(pugi::xml_node edge) {
  XfaEdge result;
  result.presence = presence_attribute(edge);
  // A negative thickness becomes 0. A missing or unreadable one keeps the default of XfaEdge.
  if (const auto thickness = measurement_attribute(edge, "thickness")) result.thickness = std::max(*thickness, 0.0);
  result.color = color_child(edge).value_or(XfaColor{});
  result.stroke = parse_stroke(xfa_attribute(edge, "stroke"));
  return result;
}

// No fill element, or one that is not visible, means no fill. A visible fill without a readable
// color is white, so an empty fill element still paints.
std::optional<XfaColor> parse_fill(pugi::xml_node fill) {
  if (!fill || presence_attribute(fill) != XfaPresence::Visible) return std::nullopt;
  return color_child(fill).value_or(XfaColor{1, 1, 1});
}

std::optional<XfaBorder> parse_border(pugi::xml_node border) {
  if (!border) return std::nullopt;
  std::vector<XfaEdge> edges;
  // Takes direct children in document order. That order decides which side an edge belongs to, so
  // it must be kept.
  for (pugi::xml_node c = border.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && local_name(c) == "edge") edges.push_back(parse_edge(c));
  XfaBorder result;
  const auto side = [&](std::size_t i) { return edges[i]; };
  // Spreads the given edges over four sides by repeating them. One edge serves every side, A and B
  // become A, B, A, B, and A, B, C become A, B, C, B. From the fifth on, edges are ignored, and
  // with none the defaults of XfaBorder stay.
  switch (edges.size()) {
    case 0: break;
    case 1: result.edges = {side(0), side(0), side(0), side(0)}; break;
    case 2: result.edges = {side(0), side(1), side(0), side(1)}; break;
    case 3: result.edges = {side(0), side(1), side(2), side(1)}; break;
    default: result.edges = {side(0), side(1), side(2), side(3)}; break;
  }
  result.presence = presence_attribute(border);
  result.fill = parse_fill(child_element(border, "fill"));
  return result;
}

XfaFont parse_font(pugi::xml_node font) {
  XfaFont result;
  if (!font) return result;
  if (const auto typeface = xfa_attribute(font, "typeface")) {
    const std::string_view trimmed = trim(*typeface);
    // A blank typeface counts as not given and leaves the default in place.
    if (!trimmed.empty()) result.typeface = std::string(trimmed);
  }
  result.size = positive(measurement_attribute(font, "size"));
  result.weight = tri_state(xfa_attribute(font, "weight"), "bold");
  result.posture = tri_state(xfa_attribute(font, "posture"), "italic");
  // Unlike weight and posture, this tests for the "no" word: "0" is No, and any other stated value
  // is Yes.
  if (const auto underline = xfa_attribute(font, "underline"))
    result.underline = *underline == "0" ? XfaTriState::No : XfaTriState::Yes;
  // Here a fill without a readable color leaves the font color unset. parse_fill would give white
  // instead, and it also looks at the fill's presence, which is not consulted here.
  if (const pugi::xml_node fill = child_element(font, "fill")) result.color = color_child(fill);
  return result;
}

XfaPara parse_para(pugi::xml_node para) {
  XfaPara result;
  if (!para) return result;
  result.h_align = parse_h_align(xfa_attribute(para, "hAlign"));
  result.v_align = parse_v_align(xfa_attribute(para, "vAlign"));
  // Line height must be above zero. The other lengths are taken as they come, so a negative text
  // indent, as in a hanging first line, is kept.
  result.line_height = positive(measurement_attribute(para, "lineHeight"));
  result.margin_left = measurement_attribute(para, "marginLeft");
  result.margin_right = measurement_attribute(para, "marginRight");
  result.space_above = measurement_attribute(para, "spaceAbove");
  result.space_below = measurement_attribute(para, "spaceBelow");
  result.text_indent = measurement_attribute(para, "textIndent");
  return result;
}

// A missing or unreadable inset is 0, so callers get four plain numbers and cannot tell an absent
// inset from a zero one.
XfaMargin parse_margin(pugi::xml_node margin) {
  XfaMargin result;
  if (!margin) return result;
  result.top = measurement_attribute(margin, "topInset").value_or(0);
  result.right = measurement_attribute(margin, "rightInset").value_or(0);
  result.bottom = measurement_attribute(margin, "bottomInset").value_or(0);
  result.left = measurement_attribute(margin, "leftInset").value_or(0);
  return result;
}

XfaNodeCommon parse_node_common(pugi::xml_node element) {
  XfaNodeCommon common;
  // An empty name counts as no name, while an empty id is kept as an empty string.
  if (const auto name = xfa_attribute(element, "name"); name && !name->empty()) common.name = std::string(*name);
  if (const auto id = xfa_attribute(element, "id")) common.id = std::string(*id);
  // Position and size stay optional, so a later step can tell an absent coordinate from one
  // written as 0.
  common.x = measurement_attribute(element, "x");
  common.y = measurement_attribute(element, "y");
  common.w = measurement_attribute(element, "w");
  common.h = measurement_attribute(element, "h");
  common.minW = measurement_attribute(element, "minW");
  common.maxW = measurement_attribute(element, "maxW");
  common.minH = measurement_attribute(element, "minH");
  common.maxH = measurement_attribute(element, "maxH");
  common.presence = presence_attribute(element);
  // The child may be missing. The margin, border, font and para readers each test for a null node
  // first and then return defaults or no value, so no check is needed here.
  common.margin = parse_margin(child_element(element, "margin"));
  common.border = parse_border(child_element(element, "border"));
  common.font = parse_font(child_element(element, "font"));
  common.para = parse_para(child_element(element, "para"));
  common.colSpan = col_span(element);
  return common;
}

}  // namespace quirelet::xfa::detail
