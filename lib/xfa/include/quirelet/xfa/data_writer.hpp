#pragma once
// Writing field values into the XML text of an XFA form's data by splicing the source text:
// everything outside the touched data elements keeps its exact bytes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/xfa/data.hpp"

namespace quirelet::xfa {

inline constexpr std::string_view kXfaDataNamespace = "http://www.xfa.org/schema/xfa-data/1.0/";
inline constexpr std::string_view kXdpNamespace = "http://ns.adobe.com/xdp/";

// One splice of the source text; start == end inserts.
struct XfaTextEdit {
  std::string text;
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const XfaTextEdit&, const XfaTextEdit&) = default;
};

// A data element to be created; the root of a tree has no name and is never written.
struct XfaNewDataNode {
  std::string name;
  std::string value;
  std::vector<XfaNewDataNode> children;
  std::map<std::string, std::vector<std::size_t>, std::less<>> child_index;
};

struct EscapedXfaText {
  std::string text;
  bool left_out = false;
};

using XfaNotices = std::vector<std::string>;

[[nodiscard]] std::optional<std::string> write_xfa_data_batches(std::string_view text, bool whole_xdp,
                                                                const std::vector<XfaDataBatch>& batches,
                                                                XfaNotices& notices);
[[nodiscard]] std::optional<std::string> XfaWriteData(std::string_view text, bool whole_xdp, const XfaDataBatch& batch,
                                                      XfaNotices& notices);
[[nodiscard]] std::string build_xfa_data_xml(const std::vector<XfaDataEntry>& entries, XfaNotices& notices);
XfaNewDataNode* add_new_data_node(XfaNewDataNode& root, const std::vector<SomPathStep>& path, std::uint64_t& budget);
void write_new_data_nodes(const XfaNewDataNode& node, std::string& out);
[[nodiscard]] EscapedXfaText escape_xfa_data_text(std::string_view text);
[[nodiscard]] std::optional<std::string> xml_tag_name_at(std::string_view text, std::size_t start, std::size_t end);
[[nodiscard]] std::optional<XfaTextEdit> append_into_element(std::string_view text, std::size_t start, std::size_t end,
                                                             std::string_view content);
void add_xfa_data_notice(XfaNotices& notices, std::string_view message, std::string_view field_name);

}  // namespace quirelet::xfa
