/*
 * Reads the nested values of the settings record from JSON into typed records. Small helpers check
 * one value's type and return nothing on a mismatch, and the readers decide what that costs.
 * Recent files, digital IDs, stamps and signature marks are refused whole when a required part is
 * bad, while the combine layout, saved actions and the last session keep what is usable and use
 * defaults or skip the rest. No stored value is written back, and only the signature reader
 * reports problems in words.
 */
#include "settings/nested_readers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "quirelet/base/base64.hpp"

namespace quirelet::ui {
namespace {

// Mark pictures are at most 4 MiB, whose Base64 text is this long: a longer text is refused
// before anything is decoded.
constexpr std::size_t kMaxImageBase64 = 5'592'408;

// The bounds a stored column width is brought into, both inclusive.
struct ColumnLimits {
  float minimum;
  float maximum;
};
// Matched to the stored widths by index, so the entries must stay in the same sequence as the
// widths array.
constexpr std::array<ColumnLimits, kCombineColumnCount> kColumnLimits = {
    {{120, 4000}, {110, 4000}, {60, 4000}, {80, 4000}, {100, 4000}}};

// An enumeration without data: its exact stored name as a string, or an object whose one
// key is the name with the value null.
template <typename Enum, std::size_t N>
std::optional<Enum> read_enum(const Json& value, const std::array<Enum, N>& variants,
                              std::string_view (*name_of)(Enum) noexcept) {
  // Points into `value` instead of copying the name. A string "X" and an object {"X": null} read
  // alike, while {"X": 1} is refused.
  const std::string* name = nullptr;
  if (value.is_string()) {
    name = value.get_ptr<const std::string*>();
  } else if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
    name = &value.begin().key();
  } else {
    return std::nullopt;
  }
  for (const Enum variant : variants) {
    if (name_of(variant) == *name) return variant;
  }
  return std::nullopt;
}

std::optional<std::string> text_of(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

// Refuses negative numbers and fractions instead of converting them, so a stored -1 can't turn
// into a huge count.
std::optional<std::uint64_t> unsigned_of(const Json& value) {
  if (!value.is_number_unsigned()) return std::nullopt;
  return value.get<std::uint64_t>();
}

// A record's field: by key in an object, by position in an array of exactly `fields` values.
const Json* field(const Json& record, std::string_view key, std::size_t index, std::size_t fields) {
  // A null pointer means the field is absent; a field stored as JSON null still gives a pointer,
  // and its type check is left to the caller.
  if (record.is_object()) {
    const auto found = record.find(key);
    return found == record.end() ? nullptr : &*found;
  }
  // Positions are meaningful only at the full length: an array one value short counts as having no
  // fields at all, not as lacking its last one.
  if (record.is_array() && record.size() == fields) return &record[index];
  return nullptr;
}

// An absent field and one that isn't a string give the same empty result, so callers can't tell
// them apart.
std::optional<std::string> text_field(const Json& record, std::string_view key, std::size_t index, std::size_t fields) {
  const Json* value = field(record, key, index, fields);
  return value != nullptr ? text_of(*value) : std::nullopt;
}

bool is_record(const Json& value) {
  return value.is_object() || value.is_array();
}

std::optional<base::SharedBytes> read_base64_bytes(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  auto bytes = base::base64_decode(value.get_ref<const std::string&>());
  if (!bytes) return std::nullopt;
  return base::SharedBytes(std::move(*bytes));
}

// A JSON number as a 32-bit float; beyond the float range it becomes infinite, as IEEE
// rounding makes it, without leaving that to an out-of-range conversion.
float to_float(double number) {
  constexpr double kMax = std::numeric_limits<float>::max();
  // The largest float is 2^128 - 2^104 and floats there lie 2^104 apart, so the limit is 2^128 -
  // 2^103. A number exactly on it is halfway and rounds to infinity, hence the inclusive
  // comparisons below.
  constexpr double kOverflow = kMax + 0x1p103;  // half a unit in the last place above the largest float
  if (number >= kOverflow) return std::numeric_limits<float>::infinity();
  if (number <= -kOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(number);
}

std::optional<float> finite_float(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const float number = to_float(value.get<double>());
  // Tested after narrowing, because 1e39 is finite as a double but infinite as a float.
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

}  // namespace

template <>
std::optional<ThemePreference> from_value<ThemePreference>(const Json& value) {
  // A value left out of this list is refused even when its stored name is right, so a new
  // enumerator must be added here as well; the same goes for the lists in the next two readers.
  constexpr std::array kVariants = {ThemePreference::System, ThemePreference::Light, ThemePreference::Dark};
  return read_enum(value, kVariants, theme_name);
}

template <>
std::optional<WorkspaceMode> from_value<WorkspaceMode>(const Json& value) {
  constexpr std::array kVariants = {WorkspaceMode::All, WorkspaceMode::Read, WorkspaceMode::Edit,
                                    WorkspaceMode::Convert, WorkspaceMode::Sign};
  return read_enum(value, kVariants, workspace_mode_name);
}

template <>
std::optional<CombineColumn> from_value<CombineColumn>(const Json& value) {
  constexpr std::array kVariants = {CombineColumn::Name, CombineColumn::Pages, CombineColumn::Size,
                                    CombineColumn::Modified, CombineColumn::Warnings};
  return read_enum(value, kVariants, combine_column_name);
}

// Order and widths are read independently: a bad one keeps its default without discarding the
// other. A null pointer or a value that isn't an object gives the whole default layout.
CombineColumnLayout read_combine_layout(const Json* value) {
  CombineColumnLayout layout;
  if (value == nullptr || !value->is_object()) return layout;
  if (const auto order = value->find("order"); order != value->end()) {
    const auto columns = read_strict_list(*order, from_value<CombineColumn>);
    if (columns && columns->size() == kCombineColumnCount) {
      // With the length already equal to the column count, seeing every column proves there are no
      // duplicates: Name, Name, Size, Modified, Warnings has five entries but misses Pages, so the
      // default order stays. The enumerators must number from 0 without gaps to index this array.
      std::array<bool, kCombineColumnCount> seen{};
      for (const CombineColumn column : *columns) seen[static_cast<std::size_t>(column)] = true;
      if (std::ranges::all_of(seen, [](bool s) { return s; })) std::ranges::copy(*columns, layout.order.begin());
    }
  }
  if (const auto widths = value->find("widths");
      widths != value->end() && widths->is_array() && widths->size() == kCombineColumnCount) {
    // Widths collect here first, so a bad value halfway through can't leave the layout with a mix
    // of stored and default widths.
    std::array<float, kCombineColumnCount> read{};
    bool usable = true;
    for (std::size_t i = 0; i < kCombineColumnCount && usable; ++i) {
      const auto width = finite_float((*widths)[i]);
      usable = width.has_value();
      // An out-of-range width is adjusted rather than refused: in the first column 50 becomes 120
      // and 9000 becomes 4000.
      if (usable) read[i] = std::min(std::max(*width, kColumnLimits[i].minimum), kColumnLimits[i].maximum);
    }
    if (usable) layout.widths = read;
  }
  return layout;
}

// All four fields are required. In the array form the name comes before the path, the opposite of
// a digital ID.
std::optional<RecentFile> read_recent_file(const Json& value) {
  if (!is_record(value)) return std::nullopt;
  auto name = text_field(value, "name", 0, 4);
  auto path = text_field(value, "path", 1, 4);
  const Json* pages = field(value, "pages", 2, 4);
  const Json* size = field(value, "size", 3, 4);
  if (!name || !path || pages == nullptr || size == nullptr) return std::nullopt;
  const auto page_count = unsigned_of(*pages);
  const auto byte_count = unsigned_of(*size);
  if (!page_count || !byte_count) return std::nullopt;
  return RecentFile{std::move(*name), std::move(*path), *page_count, *byte_count};
}

// All five texts must be present, though any of them may be empty. The indices fix the array
// form's order, so changing one changes how stored arrays are read.
std::optional<DigitalIdEntry> read_digital_id(const Json& value) {
  if (!is_record(value)) return std::nullopt;
  auto path = text_field(value, "path", 0, 5);
  auto name = text_field(value, "name", 1, 5);
  auto issuer = text_field(value, "issuer", 2, 5);
  auto email = text_field(value, "email", 3, 5);
  auto expires = text_field(value, "expires", 4, 5);
  if (!path || !name || !issuer || !email || !expires) return std::nullopt;
  return DigitalIdEntry{std::move(*path), std::move(*name), std::move(*issuer), std::move(*email), std::move(*expires)};
}

std::optional<CustomStamp> read_custom_stamp(const Json& value) {
  if (!is_record(value)) return std::nullopt;
  auto category = text_field(value, "category", 0, 5);
  auto name = text_field(value, "name", 1, 5);
  auto file = text_field(value, "file", 2, 5);
  const Json* page = field(value, "page", 3, 5);
  const Json* data = field(value, "data", 4, 5);
  if (!category || !name || !file || data == nullptr) return std::nullopt;
  std::uint64_t page_index = 0;
  // Only the page may be absent, and then it is 0; a page that is present but isn't an unsigned
  // integer refuses the stamp. Absence can occur only in the object form, as an array short of
  // five values has already failed above.
  if (page != nullptr) {
    const auto read = unsigned_of(*page);
    if (!read) return std::nullopt;
    page_index = *read;
  }
  auto bytes = read_base64_bytes(*data);
  if (!bytes) return std::nullopt;
  return CustomStamp{std::move(*category), std::move(*name), std::move(*file), page_index, std::move(*bytes)};
}

// Unlike the records above, an action has no array form. Name and steps are required, while a
// description of the wrong type is ignored.
std::optional<ActionPreset> read_saved_action(const Json& value) {
  if (!value.is_object() || value.empty()) return std::nullopt;
  const auto name = value.find("name");
  const auto steps = value.find("steps");
  if (name == value.end() || !name->is_string() || steps == value.end() || !steps->is_array()) return std::nullopt;
  ActionPreset action;
  action.name = name->get<std::string>();
  if (const auto description = value.find("description"); description != value.end() && description->is_string()) {
    action.description = description->get<std::string>();
  }
  for (const Json& step : *steps) {
    // An unusable step is skipped and the others keep their order, so an action can come back with
    // fewer steps than stored, or none.
    if (!step.is_array() || step.empty() || !step[0].is_string()) continue;
    // The argument is optional: a missing one, or one that isn't a string, is passed on as empty
    // text.
    std::string argument = step.size() > 1 && step[1].is_string() ? step[1].get<std::string>() : std::string();
    auto made = engine::action_step_from_id(step[0].get_ref<const std::string&>(), std::move(argument));
    if (made) action.steps.push_back(std::move(*made));
  }
  return action;
}

LastSession read_last_session(const Json* value) {
  LastSession session;
  if (value == nullptr || !value->is_object()) return session;
  if (const auto files = value->find("files"); files != value->end() && files->is_array()) {
    for (const Json& file : *files) {
      // Counts the files kept, not the entries looked at, so skipped entries don't use up the
      // limit.
      if (session.files.size() == kMaxSessionFiles) break;
      if (!file.is_object()) continue;
      const auto path = file.find("path");
      if (path == file.end() || !path->is_string() || path->get_ref<const std::string&>().empty()) continue;
      std::uint64_t page = 0;
      // A bad page number costs only the position: the file is still kept and gets page 0.
      if (const auto stored = file.find("page"); stored != file.end()) page = unsigned_of(*stored).value_or(0);
      session.files.push_back({path->get<std::string>(), page});
    }
  }
  // Taken as stored, without checking that it names one of the files kept above.
  if (const auto active = value->find("active"); active != value->end() && active->is_string()) {
    session.active = active->get<std::string>();
  }
  return session;
}

// One malformed point or stroke refuses the whole list, so a drawing is never read with parts
// missing. An empty array is a valid list of no strokes.
std::optional<std::vector<SignatureStroke>> read_stroke_list(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<SignatureStroke> strokes;
  strokes.reserve(value.size());
  for (const Json& stroke : value) {
    if (!stroke.is_array()) return std::nullopt;
    SignatureStroke points;
    points.reserve(stroke.size());
    for (const Json& point : stroke) {
      if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number()) return std::nullopt;
      points.push_back({to_float(point[0].get<double>()), to_float(point[1].get<double>())});
    }
    strokes.push_back(std::move(points));
  }
  return strokes;
}

// Returns nothing for an unreadable mark. `problems` gains an entry only for an image that is too
// long or that the decoder rejects; wrong types, unknown kinds and bad Base64 are refused
// silently.
std::optional<SignatureMark> from_value(const Json& value, const SettingsServices& services,
                                        std::vector<std::string>& problems) {
  // Every kind of mark carries data, so only the one-key object form reads.
  if (!value.is_object() || value.size() != 1) return std::nullopt;
  const std::string& kind = value.begin().key();
  const Json& data = value.begin().value();
  if (kind == "Drawn") {
    auto strokes = read_stroke_list(data);
    if (!strokes) return std::nullopt;
    return SignatureMarkKind::Drawn{std::move(*strokes)};
  }
  if (kind == "Typed") {
    if (!data.is_string()) return std::nullopt;
    return SignatureMarkKind::Typed{data.get<std::string>()};
  }
  if (kind == "Image") {
    if (!data.is_string()) return std::nullopt;
    // Base64 turns each 3 bytes into 4 characters: 4,194,304 bytes make 1,398,102 groups, the last
    // one padded, and so 5,592,408 characters.
    if (data.get_ref<const std::string&>().size() > kMaxImageBase64) {
      problems.emplace_back("signature image exceeds 4 MiB");
      return std::nullopt;
    }
    const auto bytes = base::base64_decode(data.get_ref<const std::string&>());
    // The decoder is an optional service; calling it unset would fail, so without one every image
    // mark is refused.
    if (!bytes || !services.decode_signature_image) return std::nullopt;
    auto image = services.decode_signature_image(*bytes);
    if (!image) {
      problems.push_back(std::move(image.error()));
      return std::nullopt;
    }
    return SignatureMarkKind::Image{std::move(*image)};
  }
  return std::nullopt;
}

}  // namespace quirelet::ui
