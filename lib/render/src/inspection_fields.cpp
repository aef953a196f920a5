// The terminal fields of the AcroForm field tree, depth first.
#include "inspection_collect.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::render {
namespace {

// Turns an AcroForm field tree into a flat list of FieldSummary entries. walk_form_field descends
// through kids that carry their own /T, hands name, type and flags down in InheritedFieldState,
// and appends one summary where no such kid remains. The value comes from the field itself, the
// rectangle from its widget, and the page mainly from a map of annotation references to page
// indexes. That map is built at the first page lookup and kept in the shared context, so later
// fields reuse it. The visited set has to be shared by the whole walk, since it keeps a referenced
// field from being listed twice.
constexpr std::uint32_t kMaxFieldDepth = 32;
constexpr std::int64_t kRadioFlag = 32'768;
constexpr std::int64_t kPushButtonFlag = 65'536;
constexpr std::int64_t kComboFlag = 131'072;

// Push button is tested before radio, so a button with both bits set is a push button, and one
// with neither is a check box. Absent flags count as 0: a /Ch field without /Ff is a List, and
// with 131072 it is a Combo. An absent or unknown type gives no kind.
std::optional<FieldKind> field_kind(const std::optional<std::string>& type, std::optional<std::int64_t> flags) {
  const std::int64_t ff = flags.value_or(0);
  if (!type) return std::nullopt;
  if (*type == "Btn") {
    if ((ff & kPushButtonFlag) != 0) return FieldKind::PushButton;
    if ((ff & kRadioFlag) != 0) return FieldKind::Radio;
    return FieldKind::CheckBox;
  }
  if (*type == "Tx") return FieldKind::Text;
  if (*type == "Ch") return (ff & kComboFlag) != 0 ? FieldKind::Combo : FieldKind::List;
  if (*type == "Sig") return FieldKind::Signature;
  return std::nullopt;
}

std::optional<std::string> read_field_value(const StructureSource& source, const TolerantDictionary& field,
                                            std::optional<FieldKind> kind) {
  const TolerantObject* entry = lookup(field, "V");
  if (entry == nullptr) return std::nullopt;
  const TolerantObject& value = resolve_or_raw(source, *entry);
  if (const auto* name = std::get_if<pdf_reader::TolerantName>(&value.value())) return base::utf8_lossy(name->bytes);
  if (const auto* string = std::get_if<pdf_reader::TolerantString>(&value.value()))
    return decode_text_bytes(string->bytes);
  // Items that are not strings are skipped. An array without any strings gives an empty text, not
  // an absent value.
  if (const auto* array = std::get_if<pdf_reader::TolerantArray>(&value.value())) {
    std::string joined;
    bool first = true;
    for (const TolerantObject& item : *array) {
      const auto* string = std::get_if<pdf_reader::TolerantString>(&resolve_or_raw(source, item).value());
      if (string == nullptr) continue;
      // The flag, not joined.empty(), decides on the separator, so an empty first string still
      // counts: an empty string and "b" give ", b".
      if (!first) joined += ", ";
      joined += cos::decode_text_string(string->bytes);
      first = false;
    }
    return joined;
  }
  // The word only tells that a signature dictionary is present; its contents are not examined.
  if (value.is(pdf_reader::ObjectKind::Dictionary) && kind == FieldKind::Signature) return "signed";
  return std::nullopt;
}

const std::unordered_map<ObjectId, std::uint64_t, ObjectIdHash>& annotation_pages(const InspectionContext& context) {
  if (context.annotation_pages) return *context.annotation_pages;
  const StructureSource& source = *context.source;
  std::vector<std::pair<std::uint64_t, ObjectId>> pages;
  pages.reserve(context.page_index.size());
  for (const auto& [id, index] : context.page_index) pages.emplace_back(index, id);
  // Sorting by index before the try_emplace below lets the lowest page win: an annotation listed
  // on pages 2 and 5 maps to 2.
  std::ranges::sort(pages);
  auto& map = context.annotation_pages.emplace();
  for (const auto& [index, page_id] : pages) {
    const auto page = source.as_dictionary(page_id);
    if (!page) continue;
    const TolerantObject* annots_entry = lookup(**page, "Annots");
    if (annots_entry == nullptr) continue;
    const auto* annots = std::get_if<pdf_reader::TolerantArray>(&resolve_or_raw(source, *annots_entry).value());
    if (annots == nullptr) continue;
    for (const TolerantObject& annot : *annots) {
      if (const auto* id = std::get_if<ObjectId>(&annot.value())) map.try_emplace(*id, index);
    }
  }
  return map;
}

// The map knows annotations by reference only, so a null or direct object has no listed page.
std::optional<std::uint64_t> listed_page(const InspectionContext& context, const TolerantObject* value) {
  const auto* id = value != nullptr ? std::get_if<ObjectId>(&value->value()) : nullptr;
  if (id == nullptr) return std::nullopt;
  const auto& map = annotation_pages(context);
  const auto found = map.find(*id);
  return found == map.end() ? std::nullopt : std::optional<std::uint64_t>(found->second);
}

// The page of a field's widget is the page whose /Annots lists it, as the form engine and the
// page view see it: a /P copied along with the widget from another page, or simply wrong, would
// put the field on a page that does not show it. /P serves only a field no page lists.
std::optional<std::uint64_t> field_page(const InspectionContext& context, const TolerantObject& field_value,
                                        const TolerantDictionary* widget, const TolerantObject* widget_value,
                                        const pdf_reader::TolerantArray* kids) {
  // The chosen widget decides first, which keeps the page in step with the rectangle read from
  // that same widget. Only when no page lists it do the field and its kids compete, and the lowest
  // page wins: kids on pages 7 and 3 give 3.
  if (auto page = listed_page(context, widget_value)) return page;
  std::optional<std::uint64_t> least = listed_page(context, &field_value);
  if (kids != nullptr) {
    for (const TolerantObject& kid : *kids) {
      const auto page = listed_page(context, &kid);
      if (page && (!least || *page < *least)) least = page;
    }
  }
  if (least) return least;
  if (widget == nullptr) return std::nullopt;
  const TolerantObject* p = lookup(*widget, "P");
  return p != nullptr ? page_index_of(context, *p) : std::nullopt;
}

}  // namespace

void walk_form_field(const InspectionContext& context, const TolerantObject& field_value,
                     const InheritedFieldState& inherited, std::vector<FieldSummary>& fields, ObjectIdSet& visited,
                     std::uint32_t depth) {
  if (depth > kMaxFieldDepth) return;
  // insert_object_id returns true for an id already in the set, so a field reached again is
  // dropped here. Direct objects have no id and are bounded by the depth cap alone.
  if (const auto* id = std::get_if<ObjectId>(&field_value.value()); id && insert_object_id(visited, *id)) return;
  const StructureSource& source = *context.source;
  const TolerantDictionary* field = resolve_dictionary(source, field_value);
  if (field == nullptr) return;

  InheritedFieldState own;
  const auto partial = read_text_entry(source, *field, "T");
  // A field without /T keeps the parent's full name. Otherwise the parts are joined by a dot:
  // parent "address" and /T "city" give "address.city", while an empty parent name adds no dot.
  own.parent_name = !partial                        ? inherited.parent_name
                    : inherited.parent_name.empty() ? *partial
                                                    : inherited.parent_name + "." + *partial;
  own.field_type = read_name_entry(source, *field, "FT");
  if (!own.field_type) own.field_type = inherited.field_type;
  // An integer /Ff replaces the inherited flags as a whole; the bits are not merged.
  own.flags = inherited.flags;
  if (const TolerantObject* ff = lookup(*field, "Ff")) {
    if (const auto* value = std::get_if<std::int64_t>(&ff->value())) own.flags = *value;
  }

  const pdf_reader::TolerantArray* kids = nullptr;
  if (const TolerantObject* kids_entry = lookup(*field, "Kids"))
    kids = std::get_if<pdf_reader::TolerantArray>(&resolve_or_raw(source, *kids_entry).value());
  // A kid with /T is a field of its own, one without is a widget of this field. A single kid with
  // /T makes this node a mere parent: it gets no summary, and its kids without /T are not visited.
  if (kids != nullptr) {
    std::vector<const TolerantObject*> children;
    for (const TolerantObject& kid : *kids) {
      const TolerantDictionary* child = resolve_dictionary(source, kid);
      if (child != nullptr && child->has("T")) children.push_back(&kid);
    }
    if (!children.empty()) {
      for (const TolerantObject* child : children) walk_form_field(context, *child, own, fields, visited, depth + 1);
      return;
    }
  }

  FieldSummary summary;
  summary.name = own.parent_name;
  summary.kind = field_kind(own.field_type, own.flags);
  summary.value = read_field_value(source, *field, summary.kind);
  // A field with /Rect is its own widget. Otherwise the first kid stands in for the rectangle and
  // the widget's actions, even if the field has several widgets.
  const TolerantDictionary* widget = field->has("Rect") ? field : nullptr;
  const TolerantObject* widget_value = widget != nullptr ? &field_value : nullptr;
  if (widget == nullptr && kids != nullptr && !kids->empty()) {
    widget = resolve_dictionary(source, kids->front());
    widget_value = &kids->front();
  }
  summary.page_index = field_page(context, field_value, widget, widget_value, kids);
  summary.has_actions = field->has("AA") || (widget != nullptr && (widget->has("AA") || widget->has("A")));
  if (widget != nullptr) {
    if (const TolerantObject* rect = lookup(*widget, "Rect")) summary.rect = read_rect(resolve_or_raw(source, *rect));
  }
  summary.tooltip = read_text_entry(source, *field, "TU");
  fields.push_back(std::move(summary));
}

}  // namespace quirelet::render
