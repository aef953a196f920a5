// The template's structure: the template element, subforms, areas, page sets and the fields
// that show page numbers.
#include <algorithm>
#include <span>
#include <tuple>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/xfa/packets.hpp"
#include "template_readers.hpp"
#include "text.hpp"

namespace quirelet::xfa {

namespace {

using detail::child_element;
using detail::local_name;
using detail::Notes;
using detail::xfa_attribute;

// Upper limit for the min, max and initial counts read from the template.
constexpr std::uint64_t kMaxOccur = 1000;
constexpr std::size_t kMaxColumnWidths = 256;
constexpr double kDefaultPageWidth = 612;
constexpr double kDefaultPageHeight = 792;
constexpr double kMaxPageSide = 14400;

// Absent and unparsable attributes both give nullopt, so callers apply the same default to either.
std::optional<std::int64_t> int_attribute(pugi::xml_node element, std::string_view name) {
  const auto text = xfa_attribute(element, name);
  if (!text) return std::nullopt;
  return detail::parse_signed(detail::trim(*text));
}

// Clamping happens on the signed value, before the cast, so -5 becomes 0 rather than a huge
// number; 5000 becomes 1000.
std::uint64_t clamp_count(std::int64_t value) {
  return static_cast<std::uint64_t>(std::clamp<std::int64_t>(value, 0, static_cast<std::int64_t>(kMaxOccur)));
}

// min, then max (absent for no bound).
std::pair<std::uint64_t, std::optional<std::uint64_t>> occur_bounds(pugi::xml_node occur) {
  const auto min_value = int_attribute(occur, "min");
  const std::uint64_t min = min_value ? clamp_count(*min_value) : 1;
  std::optional<std::uint64_t> max;
  if (const auto max_value = int_attribute(occur, "max")) {
    // A negative maximum leaves max empty, which means no bound. Otherwise max is raised to at
    // least min, so min 2 with max 1 gives 2 and 2.
    if (*max_value >= 0)
      max = std::max(std::min<std::uint64_t>(static_cast<std::uint64_t>(*max_value), kMaxOccur), min);
  } else {
    // Without a usable maximum, max follows min but stays at least 1: min 0 gives 0 and 1, min 4
    // gives 4 and 4.
    max = min == 0 ? 1 : min;
  }
  return {min, max};
}

XfaOccur parse_occur(pugi::xml_node subform) {
  const pugi::xml_node occur = child_element(subform, "occur");
  if (!occur) return {};
  XfaOccur result;
  std::tie(result.min, result.max) = occur_bounds(occur);
  const auto initial = int_attribute(occur, "initial");
  // The initial count is kept between min and max: with min 1 and max 3, an initial of 5 becomes 3
  // and an initial of 0 becomes 1. Without the attribute it equals min.
  result.initial = initial ? std::max(clamp_count(*initial), result.min) : result.min;
  if (result.max) result.initial = std::min(result.initial, *result.max);
  return result;
}

// A matching child with no targetType counts as a break; one with a target other than contentArea
// or pageArea does not.
bool has_break_child(pugi::xml_node element, std::string_view name) {
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || local_name(c) != name) continue;
    const auto target = xfa_attribute(c, "targetType");
    if (!target || *target == "contentArea" || *target == "pageArea") return true;
  }
  return false;
}

std::vector<XfaContentArea> content_area_rects(pugi::xml_node area, double width, double height) {
  std::vector<XfaContentArea> rects;
  const auto measure = [](pugi::xml_node e, std::string_view name) -> std::optional<double> {
    const auto text = xfa_attribute(e, name);
    return text ? parse_measurement(*text) : std::nullopt;
  };
  for (pugi::xml_node c = area.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || local_name(c) != "contentArea") continue;
    XfaContentArea rect;
    rect.x = measure(c, "x").value_or(0);
    rect.y = measure(c, "y").value_or(0);
    // std::clamp needs an upper bound no smaller than the lower one, so width and height must be
    // at least 1. With a medium element, page_area ensures this by clamping both sides.
    rect.w = std::clamp(measure(c, "w").value_or(width), 1.0, width);
    rect.h = std::clamp(measure(c, "h").value_or(height), 1.0, height);
    rects.push_back(rect);
  }
  // A page without content areas gets one that covers it whole, so the result is never empty.
  if (rects.empty()) rects.push_back({0, 0, width, height});
  return rects;
}

// Reads the template by mutual recursion: a subform reads its children through
// parse_template_node, which calls parse_subform for nested ones, and page areas take their
// contents the same way. The depth passed along grows with nesting and ends the recursion. The
// parser only refers to the notes, so they must outlive it.
class TemplateParser {
 public:
  explicit TemplateParser(Notes& notes) : notes_(notes) {}

  XfaSubform parse_subform(pugi::xml_node element, std::size_t depth) {
    XfaSubform subform;
    subform.common = detail::parse_node_common(element);
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      // Page sets are kept apart from the children, so they take no place in the flow of sibling
      // nodes.
      if (local_name(c) == "pageSet") {
        subform.page_set = parse_page_set(c, depth + 1);
      } else if (auto node = parse_template_node(c, depth + 1)) {
        subform.children.push_back(std::move(*node));
      }
    }
    if (const auto widths = xfa_attribute(element, "columnWidths"))
      subform.column_widths = column_width_values(*widths);
    subform.layout_kind = parse_layout_kind(xfa_attribute(element, "layout"));
    subform.events = detail::parse_events(element);
    subform.occur = parse_occur(element);
    const pugi::xml_node break_element = child_element(element, "break");
    const auto before = xfa_attribute(break_element, "before");
    // A break before can be given by a breakBefore child or by the before attribute of a break
    // element. The attribute has to name contentArea or pageArea, whereas the child may leave its
    // target out.
    subform.break_before =
        has_break_child(element, "breakBefore") || (break_element && (before == "contentArea" || before == "pageArea"));
    subform.break_after = has_break_child(element, "breakAfter");
    if (const auto leader = xfa_attribute(child_element(element, "overflow"), "leader"); leader && !leader->empty())
      subform.overflow_leader = std::string(*leader);
    return subform;
  }

  // Returns nullopt for elements that are too deep or not a known node kind; callers pass over
  // them, so properties such as occur or event do not become children.
  std::optional<XfaNode> parse_template_node(pugi::xml_node element, std::size_t depth) {
    if (depth > kMaxTemplateDepth || element.type() != pugi::node_element) return std::nullopt;
    const std::string_view name = local_name(element);
    if (name == "subform") return XfaNode(parse_subform(element, depth));
    if (name == "subformSet") {
      XfaSubform set = parse_subform(element, depth);
      // A set is read like a subform, but whatever layout attribute it carries is overridden here.
      set.layout_kind = XfaLayoutKind::Tb;
      return XfaNode(std::move(set));
    }
    if (name == "area") {
      XfaArea area;
      area.common = detail::parse_node_common(element);
      area.children = child_nodes(element, depth + 1);
      return XfaNode(std::move(area));
    }
    if (name == "field") return XfaNode(detail::parse_field(element, notes_));
    if (name == "draw") return XfaNode(detail::parse_draw(element, notes_));
    if (name == "exclGroup") return XfaNode(detail::parse_excl_group(element, notes_));
    return std::nullopt;
  }

  // The set's own page areas come first and those of nested sets after them, whatever the document
  // order. A set holding a nested set with A, followed by its own area B, gives B, A.
  std::vector<XfaPageArea> parse_page_set(pugi::xml_node set, std::size_t depth) {
    std::vector<XfaPageArea> areas;
    for (pugi::xml_node c = set.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element && local_name(c) == "pageArea") areas.push_back(page_area(c, depth));
    // The areas of this level are kept even at the depth limit; only the nested sets are left out.
    if (depth >= kMaxTemplateDepth) return areas;
    for (pugi::xml_node c = set.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || local_name(c) != "pageSet") continue;
      for (XfaPageArea& nested : parse_page_set(c, depth + 1)) areas.push_back(std::move(nested));
    }
    return areas;
  }

 private:
  std::vector<XfaNode> child_nodes(pugi::xml_node element, std::size_t depth) {
    std::vector<XfaNode> nodes;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
      if (auto node = parse_template_node(c, depth)) nodes.push_back(std::move(*node));
    return nodes;
  }

  XfaPageArea page_area(pugi::xml_node area, std::size_t depth) {
    XfaPageArea page;
    if (const pugi::xml_node medium = child_element(area, "medium")) {
      const auto side = [&](std::string_view name, double fallback) {
        const auto text = xfa_attribute(medium, name);
        const auto value = text ? parse_measurement(*text) : std::nullopt;
        // A missing or unreadable side takes the fallback, and both cases are limited to the range
        // 1 to kMaxPageSide.
        return std::clamp(value.value_or(fallback), 1.0, kMaxPageSide);
      };
      const double short_side = side("short", kDefaultPageWidth);
      const double long_side = side("long", kDefaultPageHeight);
      const bool landscape = xfa_attribute(medium, "orientation") == "landscape";
      // The medium gives its sides as short and long, so the orientation decides which is the
      // width. The defaults 612 and 792 make a landscape page 792 wide and 612 high.
      page.width = landscape ? long_side : short_side;
      page.height = landscape ? short_side : long_side;
    }
    // The content areas are limited to the page size, so this must follow the orientation swap
    // above.
    page.content_areas = content_area_rects(area, page.width, page.height);
    page.nodes = child_nodes(area, depth + 1);
    // Only the maximum matters here; an occur element with a negative max leaves the page area
    // without a bound.
    if (const pugi::xml_node occur = child_element(area, "occur")) page.max_occur = occur_bounds(occur).second;
    if (const auto name = xfa_attribute(area, "name")) page.name = std::string(*name);
    return page;
  }

  Notes& notes_;
};

// Accepts a template element by its namespace, or by a subform child when the namespace does not
// match.
bool is_template_element(pugi::xml_node element) {
  if (element.type() != pugi::node_element || local_name(element) != "template") return false;
  return detail::namespace_uri(element).find("xfa-template") != std::string_view::npos ||
         static_cast<bool>(child_element(element, "subform"));
}

void collect_page_number_fields(const std::vector<XfaNode>& nodes, std::vector<XfaPageNumberField>& list,
                                std::size_t depth);

// A subform met at `depth`: its children, then the nodes of its page areas, one level down.
void collect_in_subform(const XfaSubform& subform, std::vector<XfaPageNumberField>& list, std::size_t depth) {
  collect_page_number_fields(subform.children, list, depth + 1);
  if (subform.page_set)
    for (const XfaPageArea& area : *subform.page_set) collect_page_number_fields(area.nodes, list, depth + 1);
}

void collect_page_number_fields(const std::vector<XfaNode>& nodes, std::vector<XfaPageNumberField>& list,
                                std::size_t depth) {
  // Bounds the mutual recursion with collect_in_subform; nodes below the limit add nothing.
  if (depth > kMaxTemplateDepth) return;
  for (const XfaNode& node : nodes) {
    if (const XfaSubform* subform = node.subform()) {
      collect_in_subform(*subform, list, depth);
    } else if (const XfaArea* area = node.area()) {
      collect_page_number_fields(area->children, list, depth + 1);
    } else if (const XfaField* field = node.field()) {
      // Only the first event with either activity is examined. The field also needs an id, since
      // the list refers to fields by id.
      const auto event = std::find_if(field->events.begin(), field->events.end(), [](const XfaScript& s) {
        return s.activity == "layoutReady" || s.activity == "ready";
      });
      if (event == field->events.end() || !field->common.id) continue;
      bool is_count = false;
      // pageCount is tested first, so a script that mentions both the count and the current page
      // is listed as a count. "layout.pageCount()" gives true, "layout.page(this)" gives false,
      // and a script with neither is skipped.
      if (event->code.find("pageCount") != std::string::npos) {
        is_count = true;
      } else if (event->code.find("layout.page(") == std::string::npos &&
                 event->code.find("layout.absPage(") == std::string::npos) {
        continue;
      }
      list.push_back({*field->common.id, is_count});
    }
  }
}

// Blank scripts do not count, the same test the script node walk applies before it collects one.
bool counts(const XfaScript& script) {
  return !detail::trim(script.code).empty();
}
bool any_counts(const std::vector<XfaScript>& events) {
  return std::any_of(events.begin(), events.end(), counts);
}

bool field_has_scripts(const XfaField& field) {
  return any_counts(field.events) || (field.calculate && counts(*field.calculate)) ||
         (field.validate && counts(*field.validate));
}

// Calls template_node_has_scripts for each child one level deeper, and that calls back here for
// containers; the depth check ends the recursion.
bool children_have_scripts(const std::vector<XfaNode>& children, std::size_t depth) {
  if (depth + 1 > kMaxTemplateDepth) return false;
  return std::any_of(children.begin(), children.end(),
                     [&](const XfaNode& child) { return template_node_has_scripts(child, depth + 1); });
}

}  // namespace

// Splits the text at white space and reads each piece as a measurement. Pieces that do not parse
// are dropped, negative widths become 0, and widths beyond kMaxColumnWidths are ignored.
std::vector<double> column_width_values(std::string_view text) {
  std::vector<double> widths;
  std::size_t pos = 0;
  const auto bytes = base::byte_view(text);
  std::size_t piece_start = 0;
  const auto take = [&](std::size_t end) {
    // Runs of white space produce empty pieces, which the first test filters out.
    if (end > piece_start && widths.size() < kMaxColumnWidths)
      if (const auto width = parse_measurement(text.substr(piece_start, end - piece_start)))
        widths.push_back(std::max(*width, 0.0));
  };
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    // next_code_point moves pos past the character it reads, so white space of several bytes is
    // skipped whole. The piece ends at start, before the space, and the next one begins at pos.
    if (detail::is_white_space(base::next_code_point(bytes, pos))) {
      take(start);
      piece_start = pos;
    }
  }
  // The last piece has no white space after it, so the loop does not take it.
  take(bytes.size());
  return widths;
}

std::expected<ParsedXfaTemplate, XfaError> parse_xfa_template(std::string_view text) {
  auto xml = detail::XmlDocument::parse(text, kMaxTemplateXmlNodes);
  if (!xml) return std::unexpected(XfaError::Template{"template XML: " + xml.error()});
  pugi::xml_node template_element = xml->root_element();
  // The document's root element is tried first. If it is not a template, the tree is searched in
  // document order and the first match is used, so a template wrapped in other packets is found.
  if (!is_template_element(template_element)) {
    template_element = {};
    const pugi::xml_node top = xml->document();
    for (pugi::xml_node n = top.first_child(); n; n = detail::next_in_document_order(n, top))
      if (is_template_element(n)) {
        template_element = n;
        break;
      }
  }
  if (!template_element) return std::unexpected(XfaError::Template{"no <template> element"});
  const pugi::xml_node root = child_element(template_element, "subform");
  if (!root) return std::unexpected(XfaError::Template{"the template has no root subform"});

  ParsedXfaTemplate parsed;
  TemplateParser parser(parsed.notes);
  parsed.xfa_template.root = parser.parse_subform(root, 0);
  // A page set inside the root subform has priority; one placed directly under the template
  // element is used only when the root has none.
  if (!parsed.xfa_template.root.page_set)
    if (const pugi::xml_node set = child_element(template_element, "pageSet"))
      parsed.xfa_template.root.page_set = parser.parse_page_set(set, 0);
  // This has to follow the page set fallback, because collect_in_subform also visits the fields in
  // the root's page areas.
  collect_in_subform(parsed.xfa_template.root, parsed.xfa_template.page_number_fields, 0);
  return parsed;
}

// Separates a failure to read the packets, which is passed on, from a document without packets,
// which gives NotXfa, and from blank packets, which give a Template error. The parser's notes are
// not returned.
std::expected<XfaTemplate, XfaError> read_xfa_template(const cos::CosDocument& document) {
  auto packets = read_xfa_packets(document);
  if (!packets) return std::unexpected(std::move(packets.error()));
  if (!*packets) return std::unexpected(XfaError::NotXfa{});
  if (detail::trim((*packets)->xml).empty())
    return std::unexpected(XfaError::Template{"the XFA packets hold no template"});
  auto parsed = parse_xfa_template((*packets)->xml);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  return std::move(parsed->xfa_template);
}

bool template_node_has_scripts(const XfaNode& node, std::size_t depth) {
  switch (node.kind()) {
    case XfaNode::Subform:
      return any_counts(node.subform()->events) || children_have_scripts(node.subform()->children, depth);
    case XfaNode::Area: return children_have_scripts(node.area()->children, depth);
    case XfaNode::Field: return field_has_scripts(*node.field());
    case XfaNode::Draw: return false;
    case XfaNode::ExclGroup: {
      const XfaExclGroup& group = *node.excl_group();
      // Members of a group are fields, so they need no further recursion and field_has_scripts is
      // applied directly.
      return any_counts(group.events) || std::any_of(group.fields.begin(), group.fields.end(), field_has_scripts);
    }
  }
  return false;
}

// Checks the root's events, then its children, then the nodes of its page areas, and stops at the
// first script found. The root counts as depth 0, so the nodes start at 1.
bool template_has_scripts(const XfaTemplate& xfa_template) {
  const XfaSubform& root = xfa_template.root;
  if (any_counts(root.events)) return true;
  for (const XfaNode& child : root.children)
    if (template_node_has_scripts(child, 1)) return true;
  if (root.page_set)
    for (const XfaPageArea& area : *root.page_set)
      for (const XfaNode& node : area.nodes)
        if (template_node_has_scripts(node, 1)) return true;
  return false;
}

}  // namespace quirelet::xfa
