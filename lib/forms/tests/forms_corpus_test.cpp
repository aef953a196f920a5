// Every field of the corpus's form files read and compared with qpdf's description of the same
// files; every text field of each form filled, saved and checked by qpdf.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "form_fixture.hpp"
#include "quirelet/forms/field_readers.hpp"
#include "quirelet/forms/fill.hpp"
#include "quirelet/testing/qpdf.hpp"

namespace quirelet::forms {
namespace {

std::vector<std::filesystem::path> form_files() {
  std::vector<std::filesystem::path> files;
  for (const auto& path : testing::corpus_pdfs())
    if (path.parent_path().filename() == "forms") files.push_back(path);
  return files;
}

std::optional<cos::CosDocument> open(const std::filesystem::path& path) {
  auto loaded =
      cos::load_document(base::SharedBytes(testing::read_file(path)), std::nullopt, cos::kMaxDocumentDecodeLimit);
  if (!loaded) return std::nullopt;
  return std::move(*loaded);
}

// qpdf writes strings as "u:text" and names as "/Name"; our texts drop "Off" and empty ones.
std::optional<std::string> qpdf_value_text(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string text = value.get<std::string>();
  if (text.starts_with("u:")) return text.substr(2);
  if (text.starts_with("/")) return text.substr(1);
  return std::nullopt;
}

TEST(FormsCorpus, NamesAndValuesAgreeWithQpdf) {
  QUIRELET_REQUIRE_CORPUS();
  QUIRELET_REQUIRE_QPDF();
  std::size_t compared = 0;
  std::size_t values_compared = 0;
  for (const auto& path : form_files()) {
    SCOPED_TRACE(path.filename().string());
    const auto doc = open(path);
    if (!doc) continue;
    const auto fields = collect_fields(*doc);
    // qpdf takes the last of duplicated keys and lists widgets the form does not reach, where
    // we follow the first key and the form's own tree: files it warns about are not compared.
    const auto run = testing::run_program_streams({"/usr/bin/qpdf", "--json", "--json-key=acroform", path.string()});
    if (run.exit_code != 0) continue;
    const auto json = nlohmann::json::parse(run.out, nullptr, false);
    if (json.is_discarded() || !json.contains("acroform")) continue;
    // Names can repeat (two fields both called total), so every field of a name is kept.
    std::multimap<std::string, const FormField*> ours;
    for (const auto& field : fields) ours.emplace(field.name, &field);
    for (const auto& entry : json["acroform"]["fields"]) {
      if (entry["fieldtype"].is_null()) continue;
      const std::string name = entry["fullname"].get<std::string>();
      const auto [first, last] = ours.equal_range(name);
      EXPECT_NE(first, last) << "qpdf lists " << name;
      if (first == last) continue;
      ++compared;
      const auto value = qpdf_value_text(entry["value"]);
      if (!value) continue;
      // qpdf describes a widget kid as a field of its own (with a /V it may carry); values are
      // compared where qpdf's object is the terminal field itself.
      const std::string object = entry["object"].get<std::string>();
      const std::string expected = *value == "Off" ? std::string() : *value;
      for (auto it = first; it != last; ++it) {
        if (it->second->id.to_string() != object) continue;
        const auto& texts = it->second->values;
        EXPECT_EQ(texts.empty() ? std::string() : texts.front(), expected) << name;
        ++values_compared;
      }
    }
    // pdfinfo reports a form wherever we read fields.
    if (!fields.empty() && std::filesystem::exists("/usr/bin/pdfinfo")) {
      const auto info = testing::run_program({"/usr/bin/pdfinfo", path.string()});
      if (info.exit_code == 0) {
        EXPECT_EQ(info.output.find("Form:           none"), std::string::npos);
      }
    }
  }
  EXPECT_GT(compared, 50U);
  EXPECT_GT(values_compared, 20U);
}

TEST(FormsCorpus, EveryTextFieldFilledSavesAndChecks) {
  QUIRELET_REQUIRE_CORPUS();
  QUIRELET_REQUIRE_QPDF();
  std::size_t filled = 0;
  for (const auto& path : form_files()) {
    SCOPED_TRACE(path.filename().string());
    auto doc = open(path);
    if (!doc) continue;
    const auto before = testing::run_qpdf("--check", testing::read_file(path), testing::QpdfOutput::None);
    if (before.exit_code != 0) continue;  // damaged originals are not ours to judge
    NoScriptRunner runner;
    std::map<std::string, std::string> expected;
    for (const auto& field : collect_fields(*doc)) {
      if (field.kind != FieldKind::Text || (field.flags & kFlagReadOnly) != 0) continue;
      const std::string value = field.max_len && *field.max_len < 4 ? std::string(*field.max_len, '7') : "4217";
      const auto set = set_field_value_by_name(*doc, field.name, FieldValue::Text{value}, runner);
      if (set) expected[field.name] = value;
    }
    if (expected.empty()) continue;
    const auto saved = test::save_bytes(*doc);
    const auto check = testing::run_qpdf("--check", saved, testing::QpdfOutput::None);
    EXPECT_EQ(check.exit_code, 0) << check.messages;
    const auto reopened = test::load_bytes(std::string(saved.begin(), saved.end()));
    for (const auto& [name, value] : expected) {
      const std::string stored = test::value_of(reopened, name);
      // A calculated field may have been recomputed after it was filled.
      if (stored != value) {
        const auto fields = collect_fields(reopened);
        const FormField* field = test::find_field(fields, name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_TRUE(field->has_calculation()) << name << " holds " << stored;
      }
      ++filled;
    }
  }
  EXPECT_GT(filled, 10U);
}

}  // namespace
}  // namespace quirelet::forms
