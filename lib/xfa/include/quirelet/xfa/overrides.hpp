#pragma once
// Presence and access that form scripts set, written into a template copy by SOM path; and the
// SOM paths of the fields a laid-out form wrote, mapped to their full field names.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/error.hpp"
#include "quirelet/xfa/template.hpp"

namespace quirelet::xfa {

struct XfaOverrides {
  std::map<std::string, std::string> presence;
  std::map<std::string, std::string> access;
};

using FieldSomMap = std::unordered_map<std::string, std::string>;

// The interactive form dictionary (copied) and where the catalog keeps it.
struct AcroFormRef {
  cos::CosDictionary dictionary;
  bool indirect = false;
  cos::ObjectId id;  // meaningful only when indirect
};

// Most entries each map of the stored overrides holds.
inline constexpr std::size_t kMaxStoredOverrides = 10'000;

[[nodiscard]] std::optional<AcroFormRef> find_acroform(const cos::CosDocument& document);
// The overrides kept in the form's private QZXfaOverrides entry; empty when there are none.
[[nodiscard]] XfaOverrides read_xfa_overrides(const cos::CosDocument& document);
// Stores the overrides there (removing the entry when both maps are empty).
[[nodiscard]] std::expected<void, XfaError> write_xfa_overrides(cos::CosDocument& document,
                                                                const XfaOverrides& overrides);
// Sets the catalog's AcroForm entry to the dictionary, directly, and stores the catalog.
[[nodiscard]] std::expected<void, XfaError> store_acroform_in_catalog(cos::CosDocument& document, cos::ObjectId root,
                                                                      cos::CosDictionary form);
// A copy of the template with the overrides' presence and access in force.
[[nodiscard]] XfaTemplate template_with_overrides(const XfaTemplate& xfa_template, const XfaOverrides& overrides);
// The SOM paths the laid-out fields carry (QZSom), mapped to their full field names.
[[nodiscard]] FieldSomMap map_fields_by_som(const cos::CosDocument& document);
// The form's current data; none when it has no readable datasets.
[[nodiscard]] std::optional<XfaDataTree> read_xfa_data(const cos::CosDocument& document);

// The SOM path of a template child: "parent.name[index]", or the parent path without a name.
// One rule under one name (som_child_path, also called child_som_path) for the overrides, the
// script node tree and the QZSom keys of generated fields.
[[nodiscard]] std::string som_child_path(std::string_view parent, const std::string* name, std::uint64_t index);
void apply_xfa_overrides(std::vector<XfaNode>& nodes, std::string_view parent_path, const XfaOverrides& overrides,
                         std::size_t depth);
void collect_field_som_names(const cos::CosDocument& document, std::uint32_t object_number,
                             std::string_view parent_name, FieldSomMap& map, std::size_t depth);

// "N field values, N added or removed rows, N shown, hidden or locked objects" for the counts
// that are not 0.
[[nodiscard]] std::string xfa_change_summary(std::uint64_t field_values, std::uint64_t rows, std::uint64_t objects);

}  // namespace quirelet::xfa
