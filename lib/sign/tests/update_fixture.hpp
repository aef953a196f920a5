#pragma once
// Signed files and the updates appended to them after signing, written by hand the way another
// program (or an attacker) would, and the verdicts expected of them for an approval signature and
// for certifications at every level.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_fixture.hpp"
#include "quirelet/cos/parser.hpp"
#include "quirelet/cos/serialize.hpp"
#include "quirelet/sign/pdf_signature_fields.hpp"
#include "quirelet/sign/signature_report.hpp"

namespace quirelet::sign::test {

using Bytes8 = std::vector<std::uint8_t>;

inline std::string text_of(const cos::CosObject& object) {
  std::vector<std::uint8_t> out;
  cos::write_object(object, out);
  return {out.begin(), out.end()};
}

inline std::string stream_text(const std::string& dict_entries, const std::string& data) {
  return "<< " + dict_entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A signed file and what an update needs to know about it.
struct Signed {
  Bytes8 bytes;
  cos::CosDocument document;
  std::uint32_t widget = 0;     // the signed field's widget (the field itself when they are merged)
  std::uint32_t signature = 0;  // its signature dictionary
  std::uint32_t size = 0;       // the trailer's /Size: the first free number

  [[nodiscard]] cos::CosDictionary dictionary(std::uint32_t number) const {
    return dictionary_of(*document.get_object(number))->clone();
  }
};

inline Signed describe(Bytes8 bytes, const std::string& field_name = "Signature1") {
  Signed out;
  out.bytes = std::move(bytes);
  out.document = load(out.bytes);
  for (const SignatureField& field : list_signature_fields(out.document)) {
    if (field.name != field_name || field.widgets.empty() || !field.widgets.front().id) continue;
    out.widget = field.widgets.front().id->number;
    out.signature = field.dictionary.get_reference("V")->number;
  }
  out.size = static_cast<std::uint32_t>(*out.document.trailer().get_integer("Size"));
  return out;
}

using Objects = std::map<std::uint32_t, std::string>;

// A value written as PDF text, e.g. "<< /N 5 0 R >>", or a stream with its data.
inline cos::CosObject parse_value(const std::string& text) {
  const std::string object = "1 0 obj\n" + text + "\nendobj\n";
  const std::vector<std::uint8_t> bytes(object.begin(), object.end());
  auto parsed = cos::parse_indirect_object(bytes, 0, nullptr, {});
  EXPECT_TRUE(parsed) << text;
  return parsed ? std::move(parsed->object) : cos::CosObject{};
}

// One incremental update written by hand: the objects, a cross-reference table with one
// subsection per object, and a trailer chained to the previous section by /Prev that keeps the
// other entries of the previous trailer.
inline Bytes8 append_update(const Signed& base, const Objects& objects, std::string root = "") {
  const std::string text(base.bytes.begin(), base.bytes.end());
  const std::size_t at = text.rfind("startxref");
  const std::string previous = text.substr(at + 9, text.find("%%EOF", at) - at - 9);
  std::string update = "\n";
  std::map<std::uint32_t, std::size_t> offsets;
  std::uint32_t size = base.size;
  for (const auto& [number, body] : objects) {
    offsets[number] = text.size() + update.size();
    update += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    size = std::max(size, number + 1);
  }
  const std::size_t xref = text.size() + update.size();
  update += "xref\n";
  for (const auto& [number, offset] : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    update += std::to_string(number) + " 1\n" + line;
  }
  if (root.empty()) root = base.document.trailer().get_reference("Root")->to_string();
  update += "trailer\n<< /Size " + std::to_string(size) + " /Root " + root;
  for (const cos::CosDictEntry& entry : base.document.trailer().entries()) {
    if (entry.key != "Size" && entry.key != "Root") update += " /" + entry.key + " " + text_of(entry.value);
  }
  update += " /Prev " + std::to_string(std::stoull(previous)) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  Bytes8 out = base.bytes;
  out.insert(out.end(), update.begin(), update.end());
  return out;
}

using Kind = ChangeVerdict::Kind;

inline const ChangeVerdict kUnchanged{Kind::Permitted, {}};
inline ChangeVerdict permitted(std::vector<std::string> names) {
  return {Kind::Permitted, std::move(names)};
}
inline ChangeVerdict refused(std::vector<std::string> names) {
  return {Kind::NotPermitted, std::move(names)};
}

inline std::string verdict_text(const ChangeVerdict& verdict) {
  std::string text = std::to_string(static_cast<int>(verdict.kind));
  for (const std::string& name : verdict.categories) text += " [" + name + "]";
  return text;
}

struct SignatureKind {
  std::string name;
  bool certify;
  std::uint8_t level;
};
inline const std::array<SignatureKind, 4> kKinds{
    {{"approval", false, 0}, {"P=1", true, 1}, {"P=2", true, 2}, {"P=3", true, 3}}};

// The same verdict after an approval signature and at every certification level.
inline std::array<ChangeVerdict, 4> at_every_level(const ChangeVerdict& verdict) {
  return {verdict, verdict, verdict, verdict};
}

// A form fill: refused only under a certification that permits no change (P = 1).
inline std::array<ChangeVerdict, 4> as_form_fill(std::vector<std::string> names) {
  return {permitted(names), refused({"form fill"}), permitted(names), permitted(names)};
}

inline bool pdfsig_available() {
  return testing::run_shell("command -v pdfsig").exit_code == 0;
}

inline const SignatureReport* find_report(const std::vector<SignatureReport>& reports, std::string_view field) {
  const auto it = std::ranges::find(reports, field, &SignatureReport::field_name);
  return it == reports.end() ? nullptr : &*it;
}

// `report` checked against `expected`: the verdict, the status it leads to and the sentence that
// names its categories.
inline void expect_changes(const SignatureReport& report, const ChangeVerdict& expected) {
  EXPECT_EQ(report.changes, expected) << verdict_text(report.changes);
  EXPECT_EQ(report.status, expected.kind == Kind::NotPermitted ? SignatureStatus::Invalid : SignatureStatus::Unknown);
  std::string names;
  for (const std::string& name : expected.categories) names += (names.empty() ? "" : ", ") + name;
  const std::string sentence =
      expected.kind == Kind::NotPermitted
          ? "The document has been altered since this signature was applied in ways it does not permit (" + names + ")."
          : "The document has been modified since this signature was applied, but the changes are permitted (" + names +
                ").";
  EXPECT_NE(std::ranges::find(report.sentences, sentence), report.sentences.end()) << sentence;
}

}  // namespace quirelet::sign::test
