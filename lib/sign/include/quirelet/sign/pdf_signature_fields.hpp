#pragma once
// Reading signatures out of a PDF: the entries of a signature dictionary, the hexadecimal value
// cut out of the file, and the signature fields of the interactive form with their widgets.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::sign {

// A String as PDF text or a Name as UTF-8, with NUL and then Unicode white space trimmed from
// both ends; none when missing, of another kind or empty after trimming.
[[nodiscard]] std::optional<std::string> text_entry(const cos::CosDocument& document, const cos::CosDictionary& dict,
                                                    std::string_view key);
// The Integer and Real elements of an array entry, references resolved; none when the entry is
// missing or not an array.
[[nodiscard]] std::optional<std::vector<double>> number_array_entry(const cos::CosDocument& document,
                                                                    const cos::CosDictionary& dict,
                                                                    std::string_view key);
// Hexadecimal digits with PDF white space skipped; a lone last digit is a high half. None on any
// other byte.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decode_hex_contents(std::span<const std::uint8_t> text);
// /SubFilter /ETSI.RFC3161 and /Type /Sig or /DocTimeStamp.
[[nodiscard]] bool is_document_timestamp(const cos::CosDictionary& dict);

struct SignatureWidget {
  std::optional<cos::ObjectId> id;
  cos::CosDictionary dictionary;
};

struct SignatureField {
  std::string name;  // the full name, parts joined with "."
  cos::CosDictionary dictionary;
  std::vector<SignatureWidget> widgets;
  std::optional<cos::ObjectId> id;
};

// Every field of type Sig (own or inherited /FT) with a name, in tree order; never fails.
[[nodiscard]] std::vector<SignatureField> list_signature_fields(const cos::CosDocument& document);
[[nodiscard]] std::set<std::string> signature_field_names(std::vector<SignatureField> fields);

// A signature dictionary in the value of a field of type Sig (own or inherited /FT, named or
// not, at any depth of the field tree), with the field's full name as its /T parts give it.
struct SignatureValue {
  std::string field;
  cos::ObjectRef dictionary;
};
// Every such value in tree order, the fields of a signed form; never fails.
[[nodiscard]] std::vector<SignatureValue> signature_values(const cos::CosDocument& document);

// The dictionary of a dictionary or a stream, else null.
[[nodiscard]] const cos::CosDictionary* dictionary_of(const cos::CosObject& object) noexcept;

}  // namespace quirelet::sign
