#pragma once
// What every form-data reader hands over, the report of an import, the one error of every
// form-data operation, and the file kinds the writers produce.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/error.hpp"

namespace quirelet::xfdf {

// One imported field entry: the dotted full name and its values, in file order.
struct FieldData {
  std::string name;
  std::vector<std::string> values;
  friend bool operator==(const FieldData&, const FieldData&) = default;
};

struct FormDataImportReport {
  std::vector<std::string> refused_fields;
  std::uint64_t comments_added = 0;
  std::uint64_t fields_set = 0;
  [[nodiscard]] bool empty() const noexcept { return refused_fields.empty() && comments_added == 0 && fields_set == 0; }
  friend bool operator==(const FormDataImportReport&, const FormDataImportReport&) = default;
};

enum class FormDataErrorKind : std::uint8_t { NotFormData, Unreadable, NothingMatches, Cos };

struct FormDataError {
  FormDataErrorKind kind = FormDataErrorKind::NotFormData;
  std::string text;  // Unreadable: the reader's message
  std::optional<cos::CosError> cos;

  [[nodiscard]] static FormDataError not_form_data() { return {FormDataErrorKind::NotFormData, {}, {}}; }
  [[nodiscard]] static FormDataError unreadable(std::string text) {
    return {FormDataErrorKind::Unreadable, std::move(text), {}};
  }
  [[nodiscard]] static FormDataError nothing_matches() { return {FormDataErrorKind::NothingMatches, {}, {}}; }
  [[nodiscard]] static FormDataError from_cos(cos::CosError error) {
    return {FormDataErrorKind::Cos, {}, std::move(error)};
  }

  // "this file isn't XFDF, FDF, XML or text form data", "the file can't be read: ...", ...
  [[nodiscard]] std::string message() const;
  friend bool operator==(const FormDataError&, const FormDataError&) = default;
};

template <class T>
using FormDataResult = std::expected<T, FormDataError>;

enum class FormDataFormat : std::uint8_t { Xfdf = 0, Fdf = 1, Xml = 2, Csv = 3, Text = 4 };

// The format a file extension names, letters compared without regard to ASCII case. Also called
// format_from_extension; the window program's export, its first caller, named it in full.
[[nodiscard]] std::optional<FormDataFormat> form_data_format_from_extension(std::string_view extension);

// Sets the entries' values on the document's fields, in order; names that match no field are
// passed over and refused values are listed in the report. Never fails as a whole.
void apply_field_data(cos::CosDocument& document, const std::vector<FieldData>& entries, FormDataImportReport& report);

}  // namespace quirelet::xfdf
