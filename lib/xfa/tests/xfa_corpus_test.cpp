// Every XFA form of the corpus: packets split, template parsed, datasets read, and the form's
// fields as we read them compared with qpdf's description of the same file.
#include "xfa_corpus.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "quirelet/testing/testing.hpp"
#include "quirelet/xfa/acroform_fields.hpp"
#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/field_data.hpp"
#include "quirelet/xfa/packets.hpp"
#include "quirelet/xfa/template.hpp"

namespace quirelet::xfa {
namespace {

using nlohmann::json;
using testing::xfa_corpus_files;

// qpdf's fields: full name to the text value of text fields (empty optional for other kinds).
std::map<std::string, std::optional<std::string>> qpdf_fields(const std::string& path) {
  std::map<std::string, std::optional<std::string>> fields;
  const auto run = quirelet::testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=acroform", path});
  if (run.exit_code != 0 && run.exit_code != 3) return fields;
  const json doc = json::parse(run.output, nullptr, false);
  if (doc.is_discarded() || !doc.contains("acroform")) return fields;
  for (const json& field : doc["acroform"]["fields"]) {
    std::optional<std::string> value;
    const json& v = field["value"];
    if (field["fieldtype"] == "/Tx" && v.is_string() && v.get<std::string>().starts_with("u:"))
      value = v.get<std::string>().substr(2);
    fields[field["fullname"].get<std::string>()] = value;
  }
  return fields;
}

TEST(XfaCorpus, EveryFormIsReadAndAgreesWithQpdf) {
  QUIRELET_REQUIRE_CORPUS();
  const auto files = xfa_corpus_files();
  ASSERT_FALSE(files.empty());
  std::size_t templates = 0;
  std::size_t datasets = 0;
  std::size_t compared = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const auto path = *quirelet::testing::corpus_dir() / file;
    const auto bytes = quirelet::testing::read_file(path);
    auto document = cos::load_document(base::SharedBytes(bytes), std::nullopt, cos::kMaxDocumentDecodeLimit);
    if (!document) continue;  // files the object layer refuses are not XFA work
    const auto packets = read_xfa_packets(*document);
    ASSERT_TRUE(packets) << packets.error().fmt();
    if (!*packets || (*packets)->xml.empty()) continue;
    const auto parsed = parse_xfa_template((*packets)->xml);
    // Three crash reproductions hold XFA text that is no template: one names no template element,
    // the others are cut off in the middle of an element or of a tag (that stream also lacks its
    // endstream keyword, so its data ends at the object's endobj).
    static const std::map<std::string, std::string> kUnreadable = {
        {"xfa/pdfium_bug_765384.pdf", "no <template> element"},
        {"xfa/pdfium_bug_1327884.pdf", "template XML: a tag is not closed"},
        {"xfa/pdfium_xfa_bug_1238_2.pdf", "template XML: an element is not closed"},
    };
    if (const auto known = kUnreadable.find(file); known != kUnreadable.end()) {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error(), XfaError::Template{known->second});
    } else {
      EXPECT_TRUE(parsed) << parsed.error().fmt();
    }
    if (parsed) ++templates;
    if (parse_xfa_datasets((*packets)->xml)) ++datasets;

    const auto ours = read_xfa_field_states(*document);
    const auto theirs = qpdf_fields(path.string());
    if (theirs.empty()) continue;
    std::set<std::string> our_names;
    for (const XfaFieldState& field : ours) {
      our_names.insert(field.name);
      const auto* text = std::get_if<XfaFieldText>(&field.state);
      const auto found = theirs.find(field.name);
      if (text != nullptr && found != theirs.end() && found->second) {
        EXPECT_EQ(text->text, *found->second) << field.name;
        ++compared;
      }
    }
    std::set<std::string> their_names;
    for (const auto& [name, value] : theirs) their_names.insert(name);
    EXPECT_EQ(our_names, their_names);
    // Data applied to fields reaches only fields that exist.
    for (const XfaFieldUpdate& update : apply_xfa_data_to_fields(*document, ours))
      EXPECT_TRUE(their_names.contains(update.name)) << update.name;
  }
  EXPECT_GT(templates, 0u);
  EXPECT_GT(datasets, 0u);
  std::printf("templates %zu, datasets %zu, text values compared %zu\n", templates, datasets, compared);
}

}  // namespace
}  // namespace quirelet::xfa
