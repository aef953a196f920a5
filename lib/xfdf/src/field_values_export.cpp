// Field values as flat name and value pairs: XML field data, CSV or tab-separated text.
#include "quirelet/base/utf.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/text_rules.hpp"
#include "quirelet/xfdf/text_encoding.hpp"
#include "quirelet/xfdf/writers.hpp"
#include "xfdf_namespaces.hpp"

namespace quirelet::xfdf {
namespace {

struct FieldPair {
  std::string name;
  std::string value;
};

// Push buttons and signatures are left out. A check box or radio field without a value is written
// as "Off", and several values become one text: "a" and "b" give "a, b", the form that value_for
// in records.cpp splits again for multi-select lists.
std::vector<FieldPair> field_pairs(const cos::CosDocument& document) {
  std::vector<FieldPair> pairs;
  for (const forms::FormField& field : forms::collect_fields(document)) {
    if (field.kind == forms::FieldKind::PushButton || field.kind == forms::FieldKind::Signature) continue;
    const bool button = field.kind == forms::FieldKind::CheckBox || field.kind == forms::FieldKind::Radio;
    std::string value;
    if (button && field.values.empty()) value = "Off";
    for (std::size_t i = 0; i < field.values.size(); ++i) value += (i == 0 ? "" : ", ") + field.values[i];
    pairs.push_back({field.name, std::move(value)});
  }
  return pairs;
}

using forms::detail::is_alphabetic;
using forms::detail::is_numeric;

// Tab-separated text has no quoting here, so a tab or line break inside a cell would shift the
// columns or end the record. Each such character becomes one space, so "\r\n" turns into two.
std::string tab_cell(std::string_view text) {
  std::string cell(text);
  for (char& c : cell)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return cell;
}

// The member pointer picks names or values. Calling this twice over the same pairs keeps the nth
// name above the nth value, which is how the readers pair them. An empty list gives a bare line
// break.
template <class Encode>
std::string joined_line(const std::vector<FieldPair>& pairs, std::string FieldPair::* member, std::string_view sep,
                        Encode encode) {
  std::string line;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i != 0) line += sep;
    line += encode(pairs[i].*member);
  }
  return line + "\n";
}

}  // namespace

// Builds a usable XML element name. Characters outside the kept set become "_", and a first
// character that is kept but can't start a name, such as a digit, gets "_" in front: "1 total"
// gives "_1_total". An empty name gives "_".
std::string field_element_name(std::string_view full_name) {
  std::string name;
  bool first_ok = false;
  bool first = true;
  base::for_each_code_point(full_name, [&](char32_t c) {
    const bool keep = is_alphabetic(c) || is_numeric(c) || c == '-' || c == '.' || c == '_';
    if (keep) {
      base::append_utf8(name, c);
    } else {
      name += '_';
    }
    // A replaced first character has already become "_", which is a valid start.
    if (first) first_ok = keep ? (is_alphabetic(c) || c == '_') : true;
    first = false;
  });
  if (name.empty() || !first_ok) name.insert(name.begin(), '_');
  return name;
}

// Format 2 writes XML and 3 writes CSV; other numbers fall through to tab-separated text.
std::vector<std::uint8_t> FieldValuesExport(const cos::CosDocument& document, std::uint8_t format) {
  const std::vector<FieldPair> pairs = field_pairs(document);
  std::string out;
  if (format == 2) {
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fields xmlns:xfdf=\"";
    out += kXfdfTransitionNamespace;
    out += "\">\n";
    for (const FieldPair& pair : pairs) {
      const std::string element = field_element_name(pair.name);
      out += "<" + element;
      // The element name can lose information: "a b" and "a_b" both become "a_b". The original
      // name is therefore added whenever the two differ.
      if (element != pair.name) out += " xfdf:original=\"" + xml_escape(pair.name) + "\"";
      out += ">" + xml_escape(pair.value) + "</" + element + ">\n";
    }
    out += "</fields>\n";
  } else if (format == 3) {
    out = joined_line(pairs, &FieldPair::name, ",", csv_quote) + joined_line(pairs, &FieldPair::value, ",", csv_quote);
  } else {
    out = joined_line(pairs, &FieldPair::name, "\t", tab_cell) + joined_line(pairs, &FieldPair::value, "\t", tab_cell);
  }
  return {out.begin(), out.end()};
}

}  // namespace quirelet::xfdf
