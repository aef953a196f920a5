/*
 * Reads XML text into a pugixml tree and can tell which bytes of the text each element came from.
 * MarkupScan walks the raw text first, enforcing the node limit and recording one range per start
 * tag; only a text that passes is copied and handed to pugixml. The two views are joined by
 * position: the n-th element of the tree in document order owns the n-th recorded range, so scan
 * and tree walk must count elements alike. The free functions below answer questions on names,
 * namespaces and order without changing the tree.
 */
#include "quirelet/xfa/xml.hpp"

#include <new>

namespace quirelet::xfa::detail {

namespace {

// Counts nodes and finds element ranges without building anything, so a hostile text is
// refused before pugixml allocates a node for it.
class MarkupScan {
 public:
  MarkupScan(std::string_view text, std::size_t max_nodes) : text_(text), max_nodes_(max_nodes) {}

  // Each pass consumes either a run of text up to the next "<" or one piece of markup, so
  // "<a>x</a>" counts two nodes, the element and its text. Empty input skips the loop and ends as
  // "no root element".
  std::expected<std::vector<ElementRange>, std::string> run() {
    std::size_t pos = 0;
    while (pos < text_.size()) {
      if (text_[pos] != '<') {
        const std::size_t next = text_.find('<', pos);
        if (!count_node()) return std::unexpected(too_many());
        pos = next == std::string_view::npos ? text_.size() : next;
        continue;
      }
      auto step = markup_at(pos);
      if (!step) return std::unexpected(step.error());
      pos = *step;
    }
    if (!open_.empty()) return std::unexpected(std::string("an element is not closed"));
    if (roots_ == 0) return std::unexpected(std::string("no root element"));
    return std::move(ranges_);
  }

 private:
  std::expected<std::size_t, std::string> markup_at(std::size_t pos) {
    const std::string_view rest = text_.substr(pos);
    // The longer openings must be tested before the bare "<!", which refuses whatever is left, a
    // DOCTYPE among it.
    if (rest.starts_with("<!--")) return skip_past(pos + 4, "-->", "a comment is not closed");
    if (rest.starts_with("<![CDATA[")) return skip_past(pos + 9, "]]>", "a CDATA section is not closed");
    if (rest.starts_with("<!")) return std::unexpected(std::string("document type declarations are not allowed"));
    if (rest.starts_with("<?")) return skip_past(pos + 2, "?>", "a processing instruction is not closed");
    const auto close = tag_end(pos + 1);
    if (!close) return std::unexpected(std::string("a tag is not closed"));
    if (rest.starts_with("</")) {
      if (open_.empty()) return std::unexpected(std::string("an end tag has no start tag"));
      // The end tag closes the innermost open element without comparing names. "<a></b>" therefore
      // passes here and is refused by pugixml later.
      ranges_[open_.back()].end = *close + 1;
      open_.pop_back();
      return *close + 1;
    }
    if (open_.empty() && ++roots_ > 1) return std::unexpected(std::string("the text holds more than one root element"));
    if (!count_node() || !count_attributes(pos, *close)) return std::unexpected(too_many());
    // Ranges are stored in the order of the start tags, which range_of() relies on. The end is
    // provisional: for "<a>x</a>" it is 3 at first and becomes 8 at the end tag, while a
    // self-closed element keeps it.
    ranges_.push_back({pos, *close + 1});
    if (text_[*close - 1] != '/') open_.push_back(ranges_.size() - 1);
    return *close + 1;
  }

  // The search starts behind the opening marker, so the dashes of "<!-->" can't serve as its own
  // end.
  std::expected<std::size_t, std::string> skip_past(std::size_t from, std::string_view end, const char* message) {
    const std::size_t found = text_.find(end, from);
    if (found == std::string_view::npos) return std::unexpected(std::string(message));
    if (!count_node()) return std::unexpected(too_many());
    return found + end.size();
  }

  // The ">" that ends a tag, quotes respected.
  std::optional<std::size_t> tag_end(std::size_t from) const {
    char quote = 0;
    for (std::size_t i = from; i < text_.size(); ++i) {
      const char c = text_[i];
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

  // Attributes are nodes too: an "=" outside quotes marks one.
  bool count_attributes(std::size_t start, std::size_t end) {
    char quote = 0;
    for (std::size_t i = start; i < end; ++i) {
      const char c = text_[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '=' && !count_node()) {
        return false;
      }
    }
    return true;
  }

  // Exactly max_nodes_ nodes are allowed; the next one makes this false and ends the scan.
  bool count_node() { return ++nodes_ <= max_nodes_; }
  std::string too_many() const { return "the text has more than " + std::to_string(max_nodes_) + " nodes"; }

  // Only a view: the caller's text has to outlive the scan.
  std::string_view text_;
  std::size_t max_nodes_;
  std::size_t nodes_ = 0;
  std::size_t roots_ = 0;
  std::vector<ElementRange> ranges_;
  // A stack of indexes into ranges_, innermost last. Indexes stay valid when push_back moves the
  // ranges.
  std::vector<std::size_t> open_;
};

// Comments, processing instructions and whitespace-only text are kept as nodes, which
// parse_default would drop.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_ws_pcdata | pugi::parse_doctype;

}  // namespace

std::expected<XmlDocument, std::string> XmlDocument::parse(std::string_view text, std::size_t max_nodes) {
  auto ranges = MarkupScan(text, max_nodes).run();
  if (!ranges) return std::unexpected(std::move(ranges.error()));
  // pugixml reports its own lack of memory through the result; the catch is for the standard
  // containers and make_unique.
  try {
    XmlDocument doc;
    doc.source_ = std::string(text);
    doc.ranges_ = std::move(*ranges);
    doc.document_ = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result =
        doc.document_->load_buffer(doc.source_.data(), doc.source_.size(), kParseOptions, pugi::encoding_utf8);
    if (!result) {
      return std::unexpected(std::string(result.description()) + " at offset " + std::to_string(result.offset));
    }
    return doc;
  } catch (const std::bad_alloc&) {
    return std::unexpected(std::string("out of memory"));
  }
}

// The first call numbers the elements and later calls only look them up, so the table shows the
// tree as it was then. In "<a><b/></a>", a gets 0 and b gets 1, the order in which the scan met
// their start tags. A null handle, a node that is no element or one of another document gives
// nullopt.
std::optional<ElementRange> XmlDocument::range_of(pugi::xml_node element) const {
  if (order_.empty()) {
    std::size_t index = 0;
    const pugi::xml_node top = document();
    for (pugi::xml_node n = top.first_child(); n; n = next_in_document_order(n, top))
      if (n.type() == pugi::node_element) order_.emplace(n.internal_object(), index++);
  }
  const auto found = order_.find(element.internal_object());
  if (found == order_.end() || found->second >= ranges_.size()) return std::nullopt;
  return ranges_[found->second];
}

// "xfa:data" gives "data", and a name without a colon comes back whole. The view points into the
// tree's memory and must not outlive it.
std::string_view local_name(pugi::xml_node node) noexcept {
  const std::string_view name = node.name();
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The nearest declaration wins: for "xfa:data" the walk looks for "xmlns:xfa" on the element, then
// on each ancestor, and stops at the document node. An undeclared prefix gives an empty view.
std::string_view namespace_uri(pugi::xml_node element) noexcept {
  const std::string_view name = element.name();
  const auto colon = name.find(':');
  std::string attribute = "xmlns";
  if (colon != std::string_view::npos) attribute += ":" + std::string(name.substr(0, colon));
  for (pugi::xml_node n = element; n && n.type() == pugi::node_element; n = n.parent()) {
    if (const pugi::xml_attribute a = n.attribute(attribute.c_str())) return a.value();
  }
  return {};
}

pugi::xml_node child_element(pugi::xml_node element, std::string_view name) noexcept {
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && local_name(c) == name) return c;
  return {};
}

// Unlike child_element(), this compares the full name, prefix included. An attribute present but
// empty gives "", not nullopt.
std::optional<std::string_view> xfa_attribute(pugi::xml_node element, std::string_view name) noexcept {
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
    if (std::string_view(a.name()) == name) return std::string_view(a.value());
  return std::nullopt;
}

// Children come first, then the next sibling of the node or of its closest ancestor below top.
// Climbing by parent instead of recursing keeps stack use flat at any depth, and stopping at top
// keeps the walk from its siblings.
pugi::xml_node next_in_document_order(pugi::xml_node node, pugi::xml_node top) noexcept {
  if (pugi::xml_node child = node.first_child()) return child;
  for (pugi::xml_node n = node; n && n != top; n = n.parent())
    if (pugi::xml_node sibling = n.next_sibling()) return sibling;
  return {};
}

bool is_text(pugi::xml_node node) noexcept {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

}  // namespace quirelet::xfa::detail
