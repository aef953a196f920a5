#pragma once
// The state of one layout run and the small operations every layout stage shares on it:
// pushing items under the run's limits, notes, the style and SOM path a container hands down,
// the standard typeface of a typeface name and unique partial field names.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/error.hpp"
#include "quirelet/xfa/layout_items.hpp"
#include "quirelet/xfa/template.hpp"

namespace quirelet::xfa {

inline constexpr std::uint64_t kMaxPlacedItems = 400'000;
inline constexpr std::uint64_t kMaxMeasurements = 2'000'000;
inline constexpr std::size_t kMaxLayoutNotes = 100;
inline constexpr std::size_t kMaxLayoutPages = 500;
inline constexpr std::size_t kMaxLayoutDepth = 64;
inline constexpr std::uint64_t kMaxOccurrences = 50;
// Flowed subform instances of one run: repeating subforms nested without any leaf would
// otherwise multiply without measuring or placing anything.
inline constexpr std::uint64_t kMaxFlowedInstances = 200'000;

enum class ContentAreaState : std::uint8_t { Empty = 0, Occupied = 1, NoPage = 2 };

struct InheritedStyle {
  std::optional<double> line_height;
  double margin_left = 0;
  double margin_right = 0;
  double space_above = 0;
  double space_below = 0;
  double text_indent = 0;
  XfaVAlign v_align = XfaVAlign::Top;
  XfaHAlign h_align = XfaHAlign::Left;
  std::string typeface = "Courier";
  double font_size = 10;
  XfaColor colour;
  XfaTriState weight = XfaTriState::No;
  XfaTriState posture = XfaTriState::No;
  XfaTriState underline = XfaTriState::No;
  friend bool operator==(const InheritedStyle&, const InheritedStyle&) = default;
};

struct LayoutContext {
  InheritedStyle style;
  std::string som_path;
};

struct FlowOrigin {
  bool given = false;
  double x = 0;
  double width = 0;
};

struct PlacementRect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

struct FlowPlacement {
  std::size_t index = 0;  // in the container's child list, hidden children counted
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct MeasureKey {
  const void* node = nullptr;
  std::uint64_t width_bits = 0;
  std::size_t depth = 0;
  friend bool operator==(const MeasureKey&, const MeasureKey&) = default;
};
struct MeasureKeyHash {
  std::size_t operator()(const MeasureKey& key) const noexcept;
};
struct MeasureEntry {
  InheritedStyle style;
  double width = 0;
  double height = 0;
};

struct XfaLayoutState {
  const XfaTemplate* xfa_template = nullptr;
  std::shared_ptr<const std::vector<XfaPageArea>> page_set;
  std::vector<std::uint64_t> page_area_uses;
  std::vector<LaidOutPage> pages;
  std::size_t page_area_index = 0;
  std::size_t content_area_index = 0;
  double area_x = 0;
  double area_y = 0;
  double area_w = 0;
  double area_h = 0;
  double cursor_y = 0;
  ContentAreaState area_state = ContentAreaState::NoPage;
  const XfaDataNode* data = nullptr;
  std::uint64_t placed_count = 0;
  std::uint64_t measure_count = 0;
  std::uint64_t widget_count = 0;
  std::uint64_t flow_count = 0;
  std::vector<std::string> notes;
  std::unordered_set<std::string> note_set;
  std::unordered_map<std::string, std::uint64_t> name_uses;
  std::unordered_map<MeasureKey, MeasureEntry, MeasureKeyHash> measure_cache;
  // The value text of every named field, by name, for the references rich text embeds.
  std::unordered_map<std::string, std::string> reference_values;
};

// The context of the root subform and of the nodes of a page area: Courier 10, black, every
// paragraph setting at rest.
[[nodiscard]] LayoutContext base_layout_context(std::string som_path = {});

[[nodiscard]] std::expected<void, XfaError> push_placed_item(XfaLayoutState& state, PlacedItem item);
void add_layout_note(XfaLayoutState& state, std::string_view text);
[[nodiscard]] InheritedStyle derive_inherited_style(const InheritedStyle& parent, const XfaFont& font,
                                                    const XfaPara& para);
[[nodiscard]] InheritedStyle derive_inherited_style(const InheritedStyle& parent, const XfaNodeCommon& node);
[[nodiscard]] LayoutContext derive_layout_context(const LayoutContext& parent, const XfaNodeCommon& node,
                                                  std::uint64_t index);
[[nodiscard]] StandardTypeface standard_typeface_of(std::string_view typeface);
[[nodiscard]] std::string unique_field_name(XfaLayoutState& state, std::string_view name);

// Visible and invisible nodes take part in a layout; hidden and inactive ones do not.
[[nodiscard]] inline bool takes_part(const XfaNodeCommon& common) {
  return common.presence == XfaPresence::Visible || common.presence == XfaPresence::Invisible;
}

}  // namespace quirelet::xfa
