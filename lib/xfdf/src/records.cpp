/*
 * Applies imported name and value entries to the form fields of a document, and supplies the error
 * texts and the mapping from file extension to format. Fields are collected once and matched by
 * full name; each entry is converted to the value type its field kind needs and then set through
 * the forms library. A read-only field has its flag lifted for just that one write. Results go
 * into the caller's report, which is added to and not reset.
 */
#include "quirelet/xfdf/records.hpp"

#include <algorithm>

#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/fill.hpp"
#include "quirelet/forms/script_runner.hpp"

namespace quirelet::xfdf {
namespace {

constexpr std::uint32_t kReadOnlyFlag = 1U;
constexpr std::uint32_t kMultiSelectFlag = 0x200000U;

std::vector<std::string> non_empty(std::vector<std::string> texts) {
  std::erase_if(texts, [](const std::string& t) { return t.empty(); });
  return texts;
}

// Splits at a comma followed by a space, so "a, b" gives two texts while "a,b" stays whole. Empty
// pieces are dropped.
std::vector<std::string> split_at_comma_space(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(", ", start);
    pieces.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 2;
  }
  return non_empty(std::move(pieces));
}

// The value an entry stands for in a field of this kind; none for buttons and signatures.
std::optional<forms::FieldValue> value_for(const forms::FormField& field, const FieldData& entry) {
  // Text, check box and radio fields take the first value and ignore the rest; an entry without
  // values acts like an empty text, which clears or unchecks the field.
  const std::string first = entry.values.empty() ? std::string() : entry.values.front();
  switch (field.kind) {
    case forms::FieldKind::Text: return forms::FieldValue::Text{first};
    // A non-empty text other than exactly "Off" checks the box; the comparison is case-sensitive.
    case forms::FieldKind::CheckBox: return forms::FieldValue::Check{!(first.empty() || first == "Off")};
    case forms::FieldKind::Radio:
      if (first.empty() || first == "Off") return forms::FieldValue::Radio{std::nullopt};
      return forms::FieldValue::Radio{first};
    case forms::FieldKind::Combo: return forms::FieldValue::Choice{non_empty(entry.values)};
    case forms::FieldKind::List: {
      const bool multiple = (field.flags & kMultiSelectFlag) != 0;
      // The flat exports join several selections into one text, so a single value may stand for
      // many. "Red, Blue" is split into two choices unless an option has exactly that export
      // value, in which case it is one choice.
      if (multiple && entry.values.size() == 1 &&
          std::ranges::none_of(field.options, [&](const forms::FieldOption& o) { return o.export_value == first; })) {
        return forms::FieldValue::Choice{split_at_comma_space(first)};
      }
      return forms::FieldValue::Choice{non_empty(entry.values)};
    }
    case forms::FieldKind::PushButton:
    case forms::FieldKind::Signature: return std::nullopt;
  }
  return std::nullopt;
}

// Writes Ff on the field's own object; false when that object is no dictionary.
bool write_flags(cos::CosDocument& document, cos::ObjectId id, std::uint32_t flags) {
  // Works on a clone and puts the whole object back, so its other entries are kept. Ff is set on
  // this object even if its dictionary had none before.
  cos::CosObject object = document.get_object(id.number)->clone();
  cos::CosDictionary* dict = object.as_dictionary();
  if (dict == nullptr && object.as_stream() != nullptr) dict = &object.as_stream()->dict;
  if (dict == nullptr) return false;
  dict->set("Ff", cos::CosObject(static_cast<std::int64_t>(flags)));
  document.replace_object(id.number, std::move(object));
  return true;
}

}  // namespace

std::string FormDataError::message() const {
  switch (kind) {
    case FormDataErrorKind::NotFormData: return "this file isn't XFDF, FDF, XML or text form data";
    case FormDataErrorKind::Unreadable: return "the file can't be read: " + text;
    case FormDataErrorKind::NothingMatches: return "nothing in the file matches this document";
    case FormDataErrorKind::Cos: return cos ? cos->describe() : std::string();
  }
  return {};
}

// Expects the extension without its dot. Just ASCII letters are lowered, so the result doesn't
// depend on the locale.
std::optional<FormDataFormat> form_data_format_from_extension(std::string_view extension) {
  std::string lower(extension);
  std::ranges::transform(lower, lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  if (lower == "xfdf") return FormDataFormat::Xfdf;
  if (lower == "fdf") return FormDataFormat::Fdf;
  if (lower == "xml") return FormDataFormat::Xml;
  if (lower == "csv") return FormDataFormat::Csv;
  if (lower == "txt" || lower == "tab" || lower == "tsv") return FormDataFormat::Text;
  return std::nullopt;
}

// Entries are applied in order, so with a repeated name the later value is written last and each
// successful write is counted. Names without a matching field, and buttons or signatures, are
// skipped without appearing in the report.
void apply_field_data(cos::CosDocument& document, const std::vector<FieldData>& entries, FormDataImportReport& report) {
  const std::vector<forms::FormField> fields = forms::collect_fields(document);
  forms::NoScriptRunner runner;
  for (const FieldData& entry : entries) {
    const auto field = std::ranges::find(fields, entry.name, &forms::FormField::name);
    if (field == fields.end()) continue;
    const auto value = value_for(*field, entry);
    if (!value) continue;
    // The flag is true only if the field was read-only and the write succeeded, so the restore
    // below runs just for fields changed here. Flags 0x200001 become 0x200000 for the write and
    // then 0x200001 again.
    const bool lifted =
        (field->flags & kReadOnlyFlag) != 0 && write_flags(document, field->id, field->flags & ~kReadOnlyFlag);
    if (forms::set_field_value_by_name(document, field->name, *value, runner)) {
      ++report.fields_set;
    } else {
      report.refused_fields.push_back(field->name);
    }
    // Runs after a refusal too, so a refused field doesn't stay editable. The field list was
    // collected before any change and still holds the original flags.
    if (lifted) write_flags(document, field->id, field->flags);
  }
}

}  // namespace quirelet::xfdf
