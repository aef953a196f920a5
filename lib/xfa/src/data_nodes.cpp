// The pieces the data writer builds with: escaping, tag names, insertion points, new data
// elements and grouped notices.
#include <span>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/xfa/data_writer.hpp"
#include "text.hpp"

namespace quirelet::xfa {

namespace {

// Also bounds the recursion in write_new_data_nodes, since a path starts at the root of its tree
// and adds at most one level per step.
constexpr std::size_t kMaxNewSteps = 64;
constexpr std::uint64_t kMaxNewIndex = 10000;
constexpr std::size_t kMaxGroupedNotices = 20;
constexpr std::size_t kNamesPerNotice = 5;

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

// Makes a usable tag name from a step: "1st name" becomes "1st_name" and then "_1st_name", because
// a name may not start with a digit. An empty step gives "_".
std::string element_name(std::string_view step) {
  std::string name;
  const auto bytes = base::byte_view(step);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    base::next_code_point(bytes, pos);
    // A multi-byte character counts as one and becomes a single underscore, so "Größe" gives
    // "Gr__e".
    name += (pos - start == 1 && is_name_char(step[start])) ? step[start] : '_';
  }
  const bool starts_well = !name.empty() && (name.front() == '_' || (name.front() >= 'a' && name.front() <= 'z') ||
                                             (name.front() >= 'A' && name.front() <= 'Z'));
  if (!starts_well) name.insert(name.begin(), '_');
  return name;
}

std::size_t count_of(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t pos = text.find(part); pos != std::string_view::npos; pos = text.find(part, pos + part.size())) ++n;
  return n;
}

// The ">" that ends the start tag beginning at `start`, quotes respected.
std::optional<std::size_t> start_tag_end(std::string_view text, std::size_t start, std::size_t end) {
  // Holds the open quote character, so a ">" inside an attribute value doesn't end the tag and the
  // other kind of quote inside it is ignored.
  char quote = 0;
  for (std::size_t i = start; i < end && i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace

EscapedXfaText escape_xfa_data_text(std::string_view text) {
  EscapedXfaText out;
  out.text.reserve(text.size());
  base::for_each_code_point(text, [&](char32_t c) {
    switch (c) {
      // A literal carriage return would be turned into a line feed by an XML parser, so it goes
      // out as a character reference.
      case U'\r': out.text += "&#xD;"; return;
      case U'"': out.text += "&quot;"; return;
      case U'&': out.text += "&amp;"; return;
      case U'<': out.text += "&lt;"; return;
      case U'>': out.text += "&gt;"; return;
      default: break;
    }
    // Drops control characters other than tab and line feed, the range U+007F to U+009F, and
    // U+FFFE and U+FFFF. The caller learns of it only through left_out.
    const bool allowed =
        c == U'\t' || c == U'\n' || (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c != 0xFFFE && c != 0xFFFF);
    if (allowed) {
      base::append_utf8(out.text, c);
    } else {
      out.left_out = true;
    }
  });
  return out;
}

std::optional<std::string> xml_tag_name_at(std::string_view text, std::size_t start, std::size_t end) {
  // The offset start is that of the "<", so the name begins one byte later.
  if (start + 1 > end || start + 1 >= text.size()) return std::nullopt;
  const std::string_view tag = text.substr(start + 1, std::min(end, text.size()) - (start + 1));
  const auto bytes = base::byte_view(tag);
  std::size_t pos = 0;
  std::size_t name_end = 0;
  while (pos < bytes.size()) {
    const char32_t c = base::next_code_point(bytes, pos);
    if (detail::is_white_space(c) || c == U'/' || c == U'>') break;
    // Moves past each accepted character, so "<xfa:data id=..." yields "xfa:data", prefix
    // included. For a closing tag the first character is already "/", which leaves this at 0 and
    // gives none.
    name_end = pos;
  }
  if (name_end == 0) return std::nullopt;
  return std::string(tag.substr(0, name_end));
}

std::optional<XfaTextEdit> append_into_element(std::string_view text, std::size_t start, std::size_t end,
                                               std::string_view content) {
  const auto g = start_tag_end(text, start, end);
  if (!g) return std::nullopt;
  // A self-closing element has to be opened up first. For "<a/>" at 10 to 14, the ">" is at 13, so
  // bytes 12 to 14 are replaced by ">", the content and "</a>".
  if (*g + 1 == end && *g > 0 && text[*g - 1] == '/') {
    const auto name = xml_tag_name_at(text, start, end);
    if (!name) return std::nullopt;
    return XfaTextEdit{">" + std::string(content) + "</" + *name + ">", *g - 1, end};
  }
  // The last "</" in the range belongs to the element's own end tag, so the content lands after
  // its present children.
  const std::size_t close = text.substr(start, end - start).rfind("</");
  if (close == std::string_view::npos) return std::nullopt;
  return XfaTextEdit{std::string(content), start + close, start + close};
}

// Finds or creates the node at the path and returns null when a limit is hit. The budget is shared
// between calls and pays for each node created, fillers included.
XfaNewDataNode* add_new_data_node(XfaNewDataNode& root, const std::vector<SomPathStep>& path, std::uint64_t& budget) {
  if (path.size() > kMaxNewSteps) return nullptr;
  XfaNewDataNode* node = &root;
  for (const SomPathStep& step : path) {
    if (step.index > kMaxNewIndex) return nullptr;
    const std::string name = element_name(step.name);
    // Positions are kept instead of pointers, so they stay right when the list of children grows.
    std::vector<std::size_t>& positions = node->child_index[name];
    const std::uint64_t existing = positions.size();
    if (step.index >= existing) {
      // Lower indexes are filled with empty siblings, since an index only has meaning by counting.
      // Asking for index 2 when none exist creates three nodes and costs three.
      const std::uint64_t needed = step.index - existing + 1;
      if (needed > budget) return nullptr;
      budget -= needed;
      for (std::uint64_t i = 0; i < needed; ++i) {
        positions.push_back(node->children.size());
        node->children.push_back(XfaNewDataNode{name, {}, {}, {}});
      }
    }
    node = &node->children[positions[step.index]];
  }
  return node;
}

// The root itself is not written. Names need no escaping because element_name has already reduced
// them to plain characters.
void write_new_data_nodes(const XfaNewDataNode& node, std::string& out) {
  for (const XfaNewDataNode& child : node.children) {
    out += "<" + child.name + ">";
    // A value is written only for a node without children, so a node that received both keeps its
    // children and loses its value.
    if (child.children.empty()) {
      out += escape_xfa_data_text(child.value).text;
    } else {
      write_new_data_nodes(child, out);
    }
    out += "</" + child.name + ">";
  }
}

std::string build_xfa_data_xml(const std::vector<XfaDataEntry>& entries, XfaNotices& notices) {
  XfaNewDataNode root;
  // One allowance of new nodes for the whole entry list; once it runs short, entries that need
  // more are reported instead of written.
  std::uint64_t budget = 20000;
  for (const XfaDataEntry& entry : entries) {
    if (XfaNewDataNode* node = add_new_data_node(root, entry.steps, budget)) {
      node->value = entry.value;
    } else {
      add_xfa_data_notice(notices, "XFA data not written for fields whose data path is too deep or repeats too often",
                          entry.path);
    }
    if (escape_xfa_data_text(entry.value).left_out)
      add_xfa_data_notice(notices, "Characters XML can't hold were left out of the XFA data of", entry.path);
  }
  std::string out;
  write_new_data_nodes(root, out);
  return out;
}

// Groups field names under one notice per message, matched by its opening words.
void add_xfa_data_notice(XfaNotices& notices, std::string_view message, std::string_view field_name) {
  for (std::string& notice : notices) {
    if (!notice.starts_with(message)) continue;
    // Names are counted by their separators: four of them mean five names. A sixth field adds ",
    // …" once and later ones change nothing.
    if (count_of(notice, ", ") >= kNamesPerNotice - 1) {
      if (!notice.ends_with("…")) notice += ", …";
    } else {
      notice += ", ";
      notice += field_name;
    }
    return;
  }
  // Only new messages are dropped at the limit; notices already present still take further names.
  if (notices.size() >= kMaxGroupedNotices) return;
  notices.push_back(std::string(message) + ": " + std::string(field_name));
}

}  // namespace quirelet::xfa
