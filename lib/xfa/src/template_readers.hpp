#pragma once
// The readers that turn template elements into records. Each is a pure function of the parsed
// XML; none fails, and what it leaves out it tells through the notes list.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/xfa/template.hpp"
#include "quirelet/xfa/xml.hpp"

namespace quirelet::xfa::detail {

using Notes = std::vector<std::string>;

// Largest text gathered from one template element.
inline constexpr std::size_t kMaxElementText = 1'048'576;

[[nodiscard]] std::string xfa_element_text(pugi::xml_node element);
[[nodiscard]] XfaEdge parse_edge(pugi::xml_node edge);
[[nodiscard]] std::optional<XfaColor> parse_fill(pugi::xml_node fill);
[[nodiscard]] std::optional<XfaBorder> parse_border(pugi::xml_node border);
[[nodiscard]] XfaFont parse_font(pugi::xml_node font);
[[nodiscard]] XfaPara parse_para(pugi::xml_node para);
[[nodiscard]] XfaMargin parse_margin(pugi::xml_node margin);
[[nodiscard]] XfaNodeCommon parse_node_common(pugi::xml_node element);
// The attribute read as a presence word, missing reads as visible.
[[nodiscard]] XfaPresence presence_attribute(pugi::xml_node element);

[[nodiscard]] XfaValue parse_value(pugi::xml_node value, Notes& notes);
[[nodiscard]] std::vector<XfaRichParagraph> parse_rich_text(pugi::xml_node element);

[[nodiscard]] XfaDraw parse_draw(pugi::xml_node draw, Notes& notes);
[[nodiscard]] XfaExclGroup parse_excl_group(pugi::xml_node group, Notes& notes);
[[nodiscard]] XfaField parse_field(pugi::xml_node field, Notes& notes);
[[nodiscard]] std::vector<XfaScript> parse_events(pugi::xml_node element);
[[nodiscard]] XfaScript parse_script(pugi::xml_node script, std::string activity);

struct ParsedItems {
  std::vector<std::string> texts;
  bool more = false;
};
[[nodiscard]] ParsedItems parse_items(pugi::xml_node items);

}  // namespace quirelet::xfa::detail
