#pragma once
// The form data of the datasets packet as an owned tree, SOM paths into it, and the changes
// form scripts make to it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quirelet::xfa {

// Most XML nodes a datasets text may have.
inline constexpr std::size_t kMaxDatasetsXmlNodes = 1'000'000;

struct XfaDataNode {
  std::string name;
  std::string value;
  std::vector<XfaDataNode> children;
  friend bool operator==(const XfaDataNode&, const XfaDataNode&) = default;
};

// The data element and everything below it; the root is named "data".
using XfaDataTree = XfaDataNode;

struct SomPathStep {
  std::string name;
  std::uint64_t index = 0;
  friend bool operator==(const SomPathStep&, const SomPathStep&) = default;
};

// In their fixed order: SetValue, SetInstances, RemoveNode; named through XfaDataChange as
// XfaDataChange::SetValue and so on.
struct XfaDataChangeAlternatives {
  struct SetValue {
    std::vector<SomPathStep> steps;
    std::string value;
  };
  struct SetInstances {
    std::vector<SomPathStep> steps;
    std::string name;
    std::uint64_t count = 0;
  };
  struct RemoveNode {
    std::vector<SomPathStep> steps;
  };
  using Variant = std::variant<SetValue, SetInstances, RemoveNode>;
};
struct XfaDataChange : XfaDataChangeAlternatives, XfaDataChangeAlternatives::Variant {
  using Variant::Variant;
  using Variant::operator=;
};

struct XfaDataEntry {
  std::string path;
  std::vector<SomPathStep> steps;
  std::string value;
  bool create_only = false;
  friend bool operator==(const XfaDataEntry&, const XfaDataEntry&) = default;
};

// Write, then Remove; named through XfaDataBatch as XfaDataBatch::Write and XfaDataBatch::Remove.
struct XfaDataBatchAlternatives {
  struct Write {
    std::vector<XfaDataEntry> entries;
    friend bool operator==(const Write&, const Write&) = default;
  };
  struct Remove {
    std::vector<SomPathStep> steps;
    friend bool operator==(const Remove&, const Remove&) = default;
  };
  using Variant = std::variant<Write, Remove>;
};
struct XfaDataBatch : XfaDataBatchAlternatives, XfaDataBatchAlternatives::Variant {
  using Variant::Variant;
  using Variant::operator=;
};

// The data element of the first datasets element of the joined packets; none when the text is
// not readable XML or holds no data.
[[nodiscard]] std::optional<XfaDataTree> parse_xfa_datasets(std::string_view xml);
// The value at the steps (borrowed from the tree), or none.
[[nodiscard]] const std::string* data_value_at(const XfaDataTree& tree, const std::vector<SomPathStep>& steps);

[[nodiscard]] std::vector<SomPathStep> parse_som_path(std::string_view text);
[[nodiscard]] std::vector<SomPathStep> clone_som_path(const std::vector<SomPathStep>& steps);
[[nodiscard]] const XfaDataNode* resolve_data_path(const XfaDataNode& root, const std::vector<SomPathStep>& steps);
// The number of children named `name` of the data node the steps address; 0 when they lead
// nowhere.
[[nodiscard]] std::uint64_t count_data_instances(const XfaDataNode& data, const std::vector<SomPathStep>& steps,
                                                 std::string_view name);
// The value as a field takes it: several "value" children joined with line feeds.
[[nodiscard]] std::optional<std::string> read_data_value(const XfaDataNode& root,
                                                         const std::vector<SomPathStep>& steps);
// Creates what is missing; none when a step asks for an index above 9999.
XfaDataNode* ensure_data_path(XfaDataNode& root, const std::vector<SomPathStep>& steps);
void apply_data_change(XfaDataNode& root, const XfaDataChange& change);

}  // namespace quirelet::xfa
