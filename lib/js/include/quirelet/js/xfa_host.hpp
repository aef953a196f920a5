#pragma once
// The state of one XFA script run: a flat array of form nodes built from the script node tree,
// the page figures the run was given, and the effects the script recorded for the engine to
// apply afterwards. SOM resolution and instance managers work on it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/xfa/script_nodes.hpp"

namespace quirelet::js {

// Limits of one run's host.
inline constexpr std::size_t kMaxHostNodes = 200'000;
inline constexpr std::size_t kMaxHostDepth = 64;
inline constexpr std::size_t kMaxEffects = 10'000;
inline constexpr std::uint64_t kMaxMessages = 100;
inline constexpr std::size_t kMaxConsoleLines = 1'000;
inline constexpr std::size_t kMaxValueChars = 65'536;
inline constexpr std::size_t kMaxMessageChars = 4'096;
inline constexpr std::uint64_t kMaxInstancesAdded = 1'000;

using XfaNodeIndex = std::size_t;

// Known XFA properties that this model does not hold; scripts read a stand-in object for them.
inline constexpr std::array<std::string_view, 38> kUnmodelledProperties{
    "h",         "w",         "x",          "y",           "ui",           "font",         "para",      "bind",
    "keep",      "minH",      "maxH",       "minW",        "maxW",         "desc",         "items",     "model",
    "event",     "border",    "margin",     "assist",      "format",       "layout",       "locale",    "extras",
    "caption",   "colSpan",   "validate",   "relevant",    "dataNode",     "fillColor",    "fontColor", "editValue",
    "calculate", "traversal", "oneOfChild", "borderColor", "defaultValue", "selectedIndex"};

enum class XfaNodeClass : std::uint8_t { Form = 0, Subform = 1, Field = 2, ExclGroup = 3, Draw = 4, Area = 5 };
// "form", "subform", "field", "exclGroup", "draw", "area".
[[nodiscard]] std::string_view xfa_class_name(XfaNodeClass node_class) noexcept;

struct XfaHostNode {
  std::optional<std::uint64_t> max_occur;  // none: unbounded
  std::optional<XfaNodeIndex> parent;
  std::string name;
  std::string som;
  std::string value;
  std::string presence = "visible";
  std::string access = "open";
  std::vector<XfaNodeIndex> children;
  std::uint64_t min_occur = 0;
  std::uint64_t instance_index = 0;
  bool numeric = false;
  bool repeatable = false;
  bool removed = false;
  XfaNodeClass node_class = XfaNodeClass::Subform;
};

// The kinds in their fixed order.
enum class XfaEffectKind : std::uint8_t {
  SetValue = 0,
  SetPresence = 1,
  SetAccess = 2,
  AddInstance = 3,
  RemoveInstance = 4,
  Message = 5,
  ResetData = 6,
  Print = 7,
  Save = 8,
  GotoUrl = 9,
  SetFocus = 10,
  Beep = 11,
  Recalculate = 12,
  Relayout = 13,
};

struct XfaScriptEffect {
  XfaEffectKind kind = XfaEffectKind::Beep;
  // The SOM text of SetValue, SetPresence, SetAccess, AddInstance, RemoveInstance and SetFocus;
  // the message of Message; the address of GotoUrl.
  std::string som;
  // The value, presence or access text of SetValue, SetPresence and SetAccess.
  std::string text;
  // The names of ResetData.
  std::vector<std::string> names;
  friend bool operator==(const XfaScriptEffect&, const XfaScriptEffect&) = default;
};

struct XfaEventTexts {
  std::string event_name;
  std::string node_som;
  std::string new_text;
  std::string previous_text;
};

struct XfaPageInfo {
  std::string title;
  std::uint64_t current_page = 0;
  std::uint64_t page_count = 0;
};

struct XfaEffectKey {
  XfaEffectKind kind;
  std::string som;
  friend bool operator==(const XfaEffectKey&, const XfaEffectKey&) = default;
};
struct XfaEffectKeyHash {
  [[nodiscard]] std::size_t operator()(const XfaEffectKey& key) const noexcept;
};

struct XfaScriptHost {
  std::vector<XfaHostNode> nodes;
  std::vector<XfaScriptEffect> effects;
  std::vector<std::string> console_lines;
  std::string title;
  std::uint64_t current_page = 0;
  std::uint64_t page_count = 0;
  std::unordered_map<XfaEffectKey, std::size_t, XfaEffectKeyHash> effect_index;
  std::uint64_t instances_added = 0;
  XfaNodeIndex current_node = 0;
  std::size_t replace_barrier = 0;
  std::uint64_t messages_recorded = 0;
  std::uint64_t effects_dropped = 0;
  std::uint64_t values_cut = 0;
  std::uint64_t messages_dropped = 0;
  std::uint64_t console_lines_dropped = 0;
};

// The host of one run: the synthetic root "form" (node 0) above the given tree (node 1), the
// current node chosen by the SOM text, the page figures copied.
[[nodiscard]] XfaScriptHost new_xfa_script_host(xfa::ScriptNode tree, std::string_view node_som,
                                                const XfaPageInfo& page);
// Appends the node and its subtree in pre-order; none when it was left out (too deep, array full).
std::optional<XfaNodeIndex> build_host_nodes(const xfa::ScriptNode& node, std::optional<XfaNodeIndex> parent,
                                             std::vector<XfaHostNode>& nodes, std::size_t depth);

// Whether the index names a node of the array that is not removed.
[[nodiscard]] bool is_live_node(const XfaScriptHost& host, XfaNodeIndex index) noexcept;
// The node's direct children that are not removed and bear exactly this name, in child order.
[[nodiscard]] std::vector<XfaNodeIndex> children_named(const std::vector<XfaHostNode>& nodes, XfaNodeIndex index,
                                                       std::string_view name);
// The children a name step reaches: those of `children_named`, and those found the same way
// inside the node's unnamed children (a name that is empty or begins with "#"), in document order.
[[nodiscard]] std::vector<XfaNodeIndex> som_children_named(const std::vector<XfaHostNode>& nodes, XfaNodeIndex index,
                                                           std::string_view name);
// The text cut to its first 65536 Unicode scalar values, and whether it was cut.
[[nodiscard]] std::pair<std::string, bool> cut_value_text(std::string text);
// A text of more than 4096 characters becomes its first 4096 followed by "…".
[[nodiscard]] std::string cut_message_text(std::string text);
// Appends or replaces; never fails, counts what it refuses.
void record_effect(XfaScriptHost& host, XfaScriptEffect effect);
[[nodiscard]] bool set_field_value(XfaScriptHost& host, XfaNodeIndex index, std::string text);
// Assigns "presence" or "access" when the text is one of its words, recording the change; any
// other text or property changes nothing (false).
bool set_presence_or_access(XfaScriptHost& host, XfaNodeIndex index, std::string_view property, std::string text);
// Keeps a console line, cut like a message; lines past the 1000th are counted, not kept.
void record_console_line(XfaScriptHost& host, std::string text);
// The notes about the run's limits, in their fixed order.
[[nodiscard]] std::vector<std::string> collect_limit_notes(const XfaScriptHost& host);

// SOM resolution from a start node; never fails, gives the matches in the order found.
[[nodiscard]] std::vector<XfaNodeIndex> resolve_som(const XfaScriptHost& host, XfaNodeIndex start,
                                                    std::string_view text);
[[nodiscard]] std::vector<XfaNodeIndex> descendants_named(const XfaScriptHost& host, XfaNodeIndex index,
                                                          std::string_view name, std::size_t depth);

// Instance managers: the children of `parent` named `name`.
std::optional<XfaNodeIndex> add_instance(XfaScriptHost& host, XfaNodeIndex parent, std::string_view name);
void remove_instance(XfaScriptHost& host, XfaNodeIndex parent, std::string_view name, std::uint64_t position);
void set_instance_count(XfaScriptHost& host, XfaNodeIndex parent, std::string_view name, std::uint64_t count);
std::optional<XfaNodeIndex> clone_instance(XfaScriptHost& host, XfaNodeIndex source, XfaNodeIndex new_parent,
                                           std::size_t depth);
void rebuild_som(XfaScriptHost& host, XfaNodeIndex node, std::size_t depth);
void insert_child_at(std::vector<XfaNodeIndex>& children, std::size_t position, XfaNodeIndex child);

}  // namespace quirelet::js
