// One batch of data written into the datasets text: elements located with the XML reader,
// then the source spliced at their byte ranges.
#include "quirelet/xfa/data_writer.hpp"

#include <algorithm>
#include <deque>
#include <span>
#include <unordered_map>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/xfa/xml.hpp"
#include "text.hpp"

namespace quirelet::xfa {

namespace {

using detail::ElementRange;
using detail::XmlDocument;

// The wording matches the one in build_xfa_data_xml, so names from both places are grouped under
// one notice.
constexpr const char* kTooDeep = "XFA data not written for fields whose data path is too deep or repeats too often";
constexpr const char* kStructured = "XFA data not written for fields whose data node holds structured content";
constexpr const char* kLeftOut = "Characters XML can't hold were left out of the XFA data of";
constexpr const char* kSameNode = "XFA data not written for fields bound to the same data node as another field";

// Gives a text one root element and binds the xfa and xdp prefixes for it. XfaWriteData strips the
// wrapper again by its length, so parsing and stripping must use the same string.
std::string wrapper_open() {
  return "<Quirelet-wrap xmlns:xfa=\"" + std::string(kXfaDataNamespace) + "\" xmlns:xdp=\"" +
         std::string(kXdpNamespace) + "\">";
}
constexpr std::string_view kWrapperClose = "</Quirelet-wrap>";

// Prefers the first datasets element in the XFA data namespace, wherever it stands, and otherwise
// falls back to the first one with that local name.
pugi::xml_node find_datasets(const XmlDocument& xml) {
  const pugi::xml_node top = xml.document();
  pugi::xml_node any;
  for (pugi::xml_node n = top.first_child(); n; n = detail::next_in_document_order(n, top)) {
    if (n.type() != pugi::node_element || detail::local_name(n) != "datasets") continue;
    if (detail::namespace_uri(n) == kXfaDataNamespace) return n;
    if (!any) any = n;
  }
  return any;
}

std::string all_text_below(pugi::xml_node element) {
  std::string text;
  for (pugi::xml_node n = element.first_child(); n; n = detail::next_in_document_order(n, element))
    if (detail::is_text(n)) text += n.value();
  return text;
}

std::string direct_text(pugi::xml_node element) {
  std::string text;
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
    if (detail::is_text(c)) text += c.value();
  return text;
}

bool has_element_child(pugi::xml_node element) {
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return true;
  return false;
}

// A byte of the form 10xxxxxx continues a UTF-8 character, so cutting before it would split that
// character. The end of the text counts as a boundary.
bool on_boundary(std::string_view text, std::size_t offset) {
  return offset >= text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

// The elements of one data text and the edits planned on it.
class BatchWriter {
 public:
  // The text is a view of the parsed document's source, so the document must outlive the writer,
  // and byte ranges from it index straight into this text.
  BatchWriter(const XmlDocument& xml, XfaNotices& notices) : xml_(xml), text_(xml.source()), notices_(notices) {}

  // Plans the edits for one batch against the unchanged text and applies them together at the end.
  // Missing datasets or data elements are created for a write, while a removal then has nothing to
  // do. Edits pile up in the members, so one writer serves one batch. None means that nothing
  // changed or that a notice says why.
  std::optional<std::string> run(bool whole_xdp, const XfaDataBatch& batch) {
    const auto* write = std::get_if<XfaDataBatch::Write>(&batch);
    const pugi::xml_node datasets = find_datasets(xml_);
    if (!datasets) {
      if (write == nullptr) return std::nullopt;
      if (!whole_xdp) {
        notices_.push_back(
            "The XFA datasets packet holds no datasets element; the field values were not written to it");
        return std::nullopt;
      }
      const std::string packet = "<xfa:datasets xmlns:xfa=\"" + std::string(kXfaDataNamespace) + "\"><xfa:data>" +
                                 build_xfa_data_xml(write->entries, notices_) + "</xfa:data></xfa:datasets>";
      // In a whole XDP the new packet becomes the last child of the root element.
      if (!append_into(xml_.root_element(), packet)) {
        notices_.push_back("The XFA packets could not be extended with data; the field values were not written");
        return std::nullopt;
      }
      return apply_edits();
    }
    const pugi::xml_node data = detail::child_element(datasets, "data");
    if (!data) {
      if (write == nullptr) return std::nullopt;
      const auto range = xml_.range_of(datasets);
      const auto name = range ? xml_tag_name_at(text_, range->start, range->end) : std::nullopt;
      // The new element borrows the prefix of the datasets tag, so "xfa:datasets" gets "xfa:data"
      // and an unprefixed tag gets plain "data", which puts both in the same namespace.
      const std::string prefix =
          name && name->find(':') != std::string::npos ? name->substr(0, name->find(':') + 1) : "";
      const std::string element =
          "<" + prefix + "data>" + build_xfa_data_xml(write->entries, notices_) + "</" + prefix + "data>";
      if (!append_into(datasets, element)) {
        notices_.push_back("The XFA datasets could not be extended with data; the field values were not written");
        return std::nullopt;
      }
      return apply_edits();
    }
    if (write == nullptr) {
      remove(data, std::get<XfaDataBatch::Remove>(batch).steps);
    } else {
      for (const XfaDataEntry& entry : write->entries) write_entry(data, entry);
      // Comes after the whole entry list, so that new nodes under one parent are gathered in one
      // tree and inserted by one edit.
      insert_new_trees();
    }
    return apply_edits();
  }

 private:
  struct NewTree {
    pugi::xml_node parent;
    XfaNewDataNode root;
  };
  using ChildIndex = std::unordered_map<std::string, std::vector<pugi::xml_node>>;

  bool append_into(pugi::xml_node element, std::string_view content) {
    const auto range = xml_.range_of(element);
    if (!range) return false;
    auto edit = append_into_element(text_, range->start, range->end, content);
    if (!edit) return false;
    edits_.push_back(std::move(*edit));
    return true;
  }

  // A path that leads nowhere is silently accepted, as the node is already gone.
  void remove(pugi::xml_node data, const std::vector<SomPathStep>& steps) {
    pugi::xml_node element = data;
    for (const SomPathStep& step : steps) {
      element = nth_child(element, step);
      if (!element) return;
    }
    const auto range = xml_.range_of(element);
    if (!range) return;
    std::size_t start = range->start;
    while (start > 0) {
      // Takes the white space before the element along with it, so no blank line stays behind.
      // Each round steps back to the start of the previous character, and the decoded character
      // must end exactly at the old start.
      std::size_t lead = start - 1;
      while (lead > 0 && !on_boundary(text_, lead)) --lead;
      std::size_t pos = lead;
      const auto bytes = base::byte_view(text_);
      if (!detail::is_white_space(base::next_code_point(bytes, pos)) || pos != start) break;
      start = lead;
    }
    edits_.push_back({"", start, range->end});
  }

  // Lists the child elements by local name once per parent and reuses the list, which spares a
  // sibling scan for each entry. The parsed tree doesn't change during a batch, so the lists stay
  // true, and references into the map survive later insertions.
  const ChildIndex& index_of(pugi::xml_node element) {
    auto [it, inserted] = indexes_.try_emplace(element.internal_object());
    if (inserted)
      for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) it->second[std::string(detail::local_name(c))].push_back(c);
    return it->second;
  }

  // The index counts only siblings of the same name: item/1 is the second item element, whatever
  // stands between the two. Out of range gives an empty node.
  pugi::xml_node nth_child(pugi::xml_node element, const SomPathStep& step) {
    const ChildIndex& index = index_of(element);
    const auto found = index.find(step.name);
    if (found == index.end() || step.index >= found->second.size()) return {};
    return found->second[step.index];
  }

  void write_entry(pugi::xml_node data, const XfaDataEntry& entry) {
    const EscapedXfaText escaped = escape_xfa_data_text(entry.value);
    pugi::xml_node element = data;
    for (std::size_t k = 0; k < entry.steps.size(); ++k) {
      const pugi::xml_node next = nth_child(element, entry.steps[k]);
      // The walk stops at the first absent step, and the steps from k on are built as new nodes
      // under the last element found.
      if (!next) return write_missing(element, entry, k, escaped.left_out);
      element = next;
    }
    // Such an entry only asks for the node to exist, so the text already in it must not be
    // overwritten with nothing.
    if (entry.create_only && entry.value.empty()) return;
    // Writing text here would wipe out the child elements. A notice is needed only if the text
    // below differs from the value, surrounding white space aside.
    if (has_element_child(element)) {
      if (detail::trim(all_text_below(element)) != detail::trim(entry.value))
        add_xfa_data_notice(notices_, kStructured, entry.path);
      return;
    }
    // An equal value plans no edit, which lets an unchanged packet be reported as unchanged.
    if (direct_text(element) == entry.value) return;
    if (!value_edit(element, escaped.text)) add_xfa_data_notice(notices_, kStructured, entry.path);
    if (escaped.left_out) add_xfa_data_notice(notices_, kLeftOut, entry.path);
  }

  // Plans the replacement of the element's content; false means its tags could not be located in
  // the source.
  bool value_edit(pugi::xml_node element, const std::string& escaped) {
    const auto range = xml_.range_of(element);
    if (!range) return false;
    const std::string_view inside = text_.substr(range->start, range->end - range->start);
    const std::size_t g = inside.find('>') == std::string_view::npos ? std::string_view::npos : tag_end(inside);
    if (g == std::string_view::npos) return false;
    // For "<a/>" and the value 5, the final "/>" is replaced by ">5</a>".
    if (range->start + g + 1 == range->end && g > 0 && inside[g - 1] == '/') {
      const auto name = xml_tag_name_at(text_, range->start, range->end);
      if (!name) return false;
      edits_.push_back({">" + escaped + "</" + *name + ">", range->start + g - 1, range->end});
      return true;
    }
    const std::size_t p = inside.rfind("</");
    if (p == std::string_view::npos || g >= p) return false;
    // Replaces what lies between the two tags, comments included. In "<a>old</a>" the start tag
    // ends at 2 and the end tag begins at 6, so bytes 3 to 6 are replaced.
    edits_.push_back({escaped, range->start + g + 1, range->start + p});
    return true;
  }

  static std::size_t tag_end(std::string_view inside) {
    char quote = 0;
    for (std::size_t i = 0; i < inside.size(); ++i) {
      const char c = inside[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return i;
      }
    }
    return std::string_view::npos;
  }

  void write_missing(pugi::xml_node parent, const XfaDataEntry& entry, std::size_t k, bool left_out) {
    // An empty value is no reason to create a node unless the entry exists to create it.
    if (entry.value.empty() && !entry.create_only) return;
    std::vector<SomPathStep> rest(entry.steps.begin() + static_cast<std::ptrdiff_t>(k), entry.steps.end());
    const ChildIndex& index = index_of(parent);
    const auto found = index.find(rest.front().name);
    const std::uint64_t existing = found == index.end() ? 0 : found->second.size();
    // Only the first missing step has existing siblings, so only its index is rebased. With two
    // items present, item/4 becomes index 2 of the new tree, whose three new items then follow as
    // item 2, 3 and 4.
    rest.front().index = rest.front().index > existing ? rest.front().index - existing : 0;
    NewTree& tree = tree_for(parent);
    if (XfaNewDataNode* node = add_new_data_node(tree.root, rest, budget_)) {
      node->value = entry.value;
      if (left_out) add_xfa_data_notice(notices_, kLeftOut, entry.path);
    } else {
      add_xfa_data_notice(notices_, kTooDeep, entry.path);
    }
  }

  // One tree per parent lets several entries share new intermediate nodes. The deque matters, as
  // appending to it leaves references to earlier trees valid.
  NewTree& tree_for(pugi::xml_node parent) {
    for (NewTree& tree : trees_)
      if (tree.parent == parent) return tree;
    trees_.push_back(NewTree{parent, {}});
    return trees_.back();
  }

  void insert_new_trees() {
    for (const NewTree& tree : trees_) {
      // A tree whose every path failed adds nothing; inserting an empty text would only make an
      // unchanged packet look edited.
      if (tree.root.children.empty()) continue;
      std::string content;
      write_new_data_nodes(tree.root, content);
      if (!append_into(tree.parent, content))
        notices_.push_back("Some XFA data nodes could not be added; their field values were not written");
    }
  }

  // Turns the planned edits into the new text, or gives none if there are none or one can't be
  // applied.
  std::optional<std::string> apply_edits() {
    if (edits_.empty()) return std::nullopt;
    // The stable sort keeps edits with equal ranges in the order they were planned.
    std::stable_sort(edits_.begin(), edits_.end(), [](const XfaTextEdit& a, const XfaTextEdit& b) {
      return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    std::vector<const XfaTextEdit*> accepted;
    for (const XfaTextEdit& edit : edits_) {
      // An edit that begins before the last accepted one ends is dropped: after 10 to 20, one at
      // 15 goes and one at 20 stays. It is reported, once at most, only if its text differs.
      if (accepted.empty() || edit.start >= accepted.back()->end) {
        accepted.push_back(&edit);
      } else if (edit.text != accepted.back()->text &&
                 std::find(notices_.begin(), notices_.end(), kSameNode) == notices_.end()) {
        notices_.emplace_back(kSameNode);
      }
    }
    std::string out(text_);
    // Works from the back, so a replacement of another length doesn't shift the offsets of edits
    // still to come.
    for (auto it = accepted.rbegin(); it != accepted.rend(); ++it) {
      const XfaTextEdit& edit = **it;
      // One bad range abandons the whole batch, since a partly edited text would not be returned
      // in any case.
      if (edit.start > edit.end || edit.end > out.size() || !on_boundary(out, edit.start) ||
          !on_boundary(out, edit.end)) {
        notices_.push_back("The XFA data could not be updated; the field values were not written to it");
        return std::nullopt;
      }
      out.replace(edit.start, edit.end - edit.start, edit.text);
    }
    return out;
  }

  const XmlDocument& xml_;
  std::string_view text_;
  XfaNotices& notices_;
  std::vector<XfaTextEdit> edits_;
  std::unordered_map<const void*, ChildIndex> indexes_;
  std::deque<NewTree> trees_;
  // Shared by the new trees of the batch, fillers for skipped indexes included.
  std::uint64_t budget_ = 20000;
};

}  // namespace

std::optional<std::string> XfaWriteData(std::string_view text, bool whole_xdp, const XfaDataBatch& batch,
                                        XfaNotices& notices) {
  auto xml = XmlDocument::parse(text, kMaxDatasetsXmlNodes);
  bool wrapped = false;
  if (!xml) {
    // Kept because the second attempt replaces the result; the message should describe the text as
    // it came, not the wrapped one.
    const std::string first_error = xml.error();
    if (!whole_xdp) {
      // A lone packet may have no single root or may use prefixes bound outside it, so it gets a
      // second try inside the wrapper. A whole XDP doesn't.
      xml = XmlDocument::parse(wrapper_open() + std::string(text) + std::string(kWrapperClose), kMaxDatasetsXmlNodes);
      wrapped = xml.has_value();
    }
    if (!wrapped) {
      notices.push_back("The XFA data could not be read (" + first_error +
                        "); the field values were not written to it");
      return std::nullopt;
    }
  }
  auto result = BatchWriter(*xml, notices).run(whole_xdp, batch);
  if (!result || !wrapped) return result;
  const std::size_t open = wrapper_open().size();
  if (result->size() < open + kWrapperClose.size()) return std::nullopt;
  // A wrapped text is edited only inside its datasets element, so the wrapper still stands
  // unchanged at both ends and can be cut off by length.
  return result->substr(open, result->size() - open - kWrapperClose.size());
}

// Each batch parses the text left by the one before, so its steps count nodes as they stand after
// earlier removals. A batch that yields none is passed over and later ones still run.
std::optional<std::string> write_xfa_data_batches(std::string_view text, bool whole_xdp,
                                                  const std::vector<XfaDataBatch>& batches, XfaNotices& notices) {
  std::optional<std::string> current;
  for (const XfaDataBatch& batch : batches) {
    // The view points into the current text, which is replaced only after the call has returned
    // its own string.
    auto next = XfaWriteData(current ? std::string_view(*current) : text, whole_xdp, batch, notices);
    if (next) current = std::move(next);
  }
  return current;
}

}  // namespace quirelet::xfa
