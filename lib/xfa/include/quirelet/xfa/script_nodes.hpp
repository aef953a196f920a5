#pragma once
// The tree of plain node records that XFA form scripts see, built from a template copy, the
// form's data and the presence and access that scripts stored earlier; and every script of the
// form, tagged with the SOM path of its node.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/overrides.hpp"
#include "quirelet/xfa/template.hpp"

namespace quirelet::xfa {

// Most nodes one tree holds, and most scripts collected for it.
inline constexpr std::uint64_t kMaxScriptNodes = 200'000;
inline constexpr std::size_t kMaxScriptEntries = 20'000;
// Most instances of one repeated subform.
inline constexpr std::uint64_t kMaxSubformInstances = 50;

enum class ScriptNodeClass : std::uint8_t { Subform = 0, Field = 1, ExclGroup = 2, Draw = 3, Area = 4 };

struct ScriptNode {
  std::string name;
  std::string som;
  ScriptNodeClass node_class = ScriptNodeClass::Subform;
  std::string value;
  std::string presence;
  std::string access;
  std::vector<ScriptNode> children;
  std::uint64_t index = 0;
  std::uint64_t occur_min = 1;
  std::optional<std::uint64_t> occur_max = 1;  // none: unbounded
  bool repeatable = false;
  bool numeric = false;
  friend bool operator==(const ScriptNode&, const ScriptNode&) = default;
};

struct XfaScriptEntry {
  std::string som_path;
  std::string activity;
  std::string code;
  std::optional<std::string> message;
  bool is_formcalc = true;
  friend bool operator==(const XfaScriptEntry&, const XfaScriptEntry&) = default;
};

struct ScriptNodeTree {
  ScriptNode root;
  std::vector<XfaScriptEntry> scripts;
  bool truncated = false;
};

// What one build shares between the walk of the root and the walks of the page areas.
struct ScriptWalkState {
  std::vector<XfaScriptEntry> scripts;
  const XfaOverrides* overrides = nullptr;
  const XfaDataTree* data = nullptr;
  std::uint64_t node_count = 0;
  bool truncated = false;
};

[[nodiscard]] ScriptNodeTree build_script_node_tree(const XfaTemplate& xfa_template, const XfaDataTree* data,
                                                    const XfaOverrides& overrides);
// One or more nodes per child (a repeated subform gives one per instance), in the children's order.
// This is the walk also called walk_script_nodes, and the tree's `scripts` of XfaScriptEntry are
// its list of event scripts (XfaEventScript): the template walk named them first.
[[nodiscard]] std::vector<ScriptNode> build_child_script_nodes(ScriptWalkState& state,
                                                               const std::vector<XfaNode>& children,
                                                               std::string_view parent_path, std::size_t depth);
// The member fields of an exclusion group as field nodes, deep copies in member order.
[[nodiscard]] std::vector<XfaNode> group_fields_as_nodes(const std::vector<XfaField>& members);

}  // namespace quirelet::xfa
