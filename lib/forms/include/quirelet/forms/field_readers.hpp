#pragma once
// Small readers the field model and its neighbours share: name text, the pages in order, the
// script of an action, the interactive form dictionary, widgets and options.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/forms/field_model.hpp"

namespace quirelet::forms {

struct ObjectIdHash {
  std::size_t operator()(const cos::ObjectId& id) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{id.number} << 16) | id.generation);
  }
};

// Where each widget is first listed: page index and position in that page's /Annots.
struct AnnotationPlace {
  std::uint64_t page = 0;
  std::uint64_t position = 0;
};
using AnnotationPageMap = std::unordered_map<cos::ObjectId, AnnotationPlace, ObjectIdHash>;

// Valid UTF-8 with "#" as "#23", else every byte outside "!".."~" and "#" as "#XX".
[[nodiscard]] std::string name_text_from_bytes(std::string_view bytes);
// The reverse: "#XX" gives the byte, everything else its UTF-8 bytes.
[[nodiscard]] std::string name_bytes_from_text(std::string_view text);
// The pages in document order, each once (at most 1,000,000 tree nodes looked at).
[[nodiscard]] std::vector<cos::ObjectId> list_page_ids(const cos::CosDocument& doc);
// The /JS text of an action: a text string, or a stream's data as UTF-8.
[[nodiscard]] std::optional<std::string> action_script_text(const cos::CosDocument& doc, const cos::CosObject& action);
// A copy of the catalog's /AcroForm dictionary.
[[nodiscard]] std::optional<cos::CosDictionary> acroform_dictionary(const cos::CosDocument& doc);
// A copy of the items when the object is an Array.
[[nodiscard]] std::optional<std::vector<cos::CosObject>> array_items(cos::ObjectRef object);
// /MK /R reduced to 0, 90, 180 or 270.
[[nodiscard]] std::int64_t widget_rotation(const cos::CosDocument& doc, const cos::CosDictionary& widget);
// One record per widget id whose object is a dictionary; `order` left unassigned.
[[nodiscard]] std::vector<FieldWidget> read_field_widgets(const cos::CosDocument& doc,
                                                          std::span<const cos::ObjectId> ids,
                                                          const AnnotationPageMap& pages, FieldKind kind);
// One option per usable /Opt item.
[[nodiscard]] std::vector<FieldOption> read_field_options(const cos::CosDocument& doc,
                                                          std::span<const cos::CosObject> items);
// The display texts of the options, in order.
[[nodiscard]] std::vector<std::string> option_display_texts(std::span<const FieldOption> options);
// The own /T of each referenced field, or the text of a direct String or Name.
[[nodiscard]] std::vector<std::string> action_field_names(const cos::CosDocument& doc,
                                                          std::span<const cos::CosObject> items);

}  // namespace quirelet::forms
