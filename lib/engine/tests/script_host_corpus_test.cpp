// The scripts of the corpus's forms: every field script runs through the session's script host,
// the fields are recalculated, a fill and a console run go through the session, and nothing
// crashes or hangs. Three real forms with calculations give the values a hand check found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/script_host.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/form_updates.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

namespace fs = std::filesystem;

// The corpus files whose manifest themes name both a form and JavaScript.
std::vector<std::string> scripted_forms() {
  std::vector<std::string> files;
  std::ifstream manifest(*quirelet::testing::corpus_dir() / "manifest.tsv");
  std::string line;
  while (std::getline(manifest, line)) {
    std::vector<std::string> columns;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) columns.push_back(cell);
    if (columns.size() < 6) continue;
    const std::string themes = "," + columns[5] + ",";
    if (themes.find(",javascript,") != std::string::npos && themes.find(",acroform,") != std::string::npos)
      files.push_back(columns[0]);
  }
  return files;
}

struct Opened {
  Engine engine;
  std::optional<std::uint64_t> id;
};

std::unique_ptr<Opened> open_corpus_file(const std::string& relative) {
  auto opened = std::make_unique<Opened>();
  opened->engine.clock = [] { return std::uint64_t{1700000000}; };
  const auto passwords = quirelet::testing::corpus_passwords();
  const auto password = passwords.find(relative);
  const std::vector<std::uint8_t> bytes = quirelet::testing::read_file(*quirelet::testing::corpus_dir() / relative);
  auto id = opened->engine.open_bytes(relative, base::SharedBytes(bytes),
                                      password == passwords.end() ? std::nullopt : std::optional(password->second));
  if (id) opened->id = *id;
  return opened;
}

// Runs every field script of the document through a script host; the number of runs.
std::size_t run_every_field_script(DocumentSession& session, cos::CosDocument& work) {
  SessionScriptHost host(gather_script_document_info(work, session.display_name));
  const std::vector<forms::FormField> fields = forms::collect_fields(work);
  std::size_t runs = 0;
  for (const forms::FormField& field : fields) {
    const std::string value = field.values.empty() ? std::string() : field.values.front();
    using Kind = forms::FieldEventKind;
    for (const auto& [kind, script] :
         {std::pair{Kind::Keystroke, field.keystroke_script}, std::pair{Kind::Validate, field.validate_script},
          std::pair{Kind::Calculate, field.calculate_script}, std::pair{Kind::Format, field.format_script}}) {
      if (!script) continue;
      (void)host.run(kind, *script, field, value, fields);
      ++runs;
    }
  }
  (void)forms::recalculate_fields(work, host);
  return runs;
}

TEST(ScriptHostCorpus, EveryScriptOfEveryScriptedFormRunsWithoutCrashing) {
  QUIRELET_REQUIRE_CORPUS();
  std::size_t forms_run = 0;
  std::size_t scripts_run = 0;
  for (const std::string& relative : scripted_forms()) {
    SCOPED_TRACE(relative);
    auto opened = open_corpus_file(relative);
    if (!opened->id) continue;
    DocumentSession& session = *opened->engine.find(*opened->id);
    if (!session.document) continue;
    cos::CosDocument work = clone_cos_document(*session.document);
    scripts_run += run_every_field_script(session, work);
    ++forms_run;
    for (const forms::FormField& field : forms::collect_fields(*session.document)) {
      if (field.kind != forms::FieldKind::Text || (field.flags & forms::kFlagReadOnly) != 0) continue;
      // A script may refuse the value; the edit then fails cleanly.
      (void)apply_session_edit(opened->engine, *opened->id,
                               EditOperation::FillField{field.name, forms::FieldValue::Text{"12"}});
      break;
    }
    const auto console =
        run_document_javascript(opened->engine, *opened->id, "numFields + ',' + numPages", std::nullopt);
    ASSERT_TRUE(console) << console.error().describe();
    EXPECT_TRUE(console->result.has_value() || console->error.has_value());
  }
  EXPECT_GT(forms_run, 5u);
  EXPECT_GT(scripts_run, 20u);
}

std::string value_of(const cos::CosDocument& document, std::string_view name) {
  for (const forms::FormField& field : forms::collect_fields(document))
    if (field.name == name) return field.values.empty() ? std::string() : field.values.front();
  return "<no field>";
}

struct CalculatedForm {
  const char* file;
  std::vector<std::pair<std::string, std::string>> fills;
  std::vector<std::pair<std::string, std::string>> expected;
};

// Read off the forms' own scripts:
// - Text6 = Text4 x Text5 / 100 and Text7 = Text4 + Text6, through AFMakeNumber, which reads
//   the stored "302,80" as 302.8; JavaScript writes 302.8 + 30.28 as 333.08000000000004.
// - TotalNumbers sums the Integer group with EFSimple_Calculate, a document-level script that
//   asks the field object for getArray, which the host's field objects do not have: the
//   calculation fails with that TypeError and the total stays empty.
// - txtName1's calculation sets txtName2 and then calls remove(), which does not exist: the
//   script fails, so what it set is discarded.
TEST(ScriptHostCorpus, CalculatedValuesOfThreeRealForms) {
  QUIRELET_REQUIRE_CORPUS();
  const CalculatedForm forms[] = {
      {"fonts/pdfjs_bug1918115.pdf", {{"Text5", "10"}}, {{"Text6", "30.28"}, {"Text7", "333.08000000000004"}}},
      {"forms/deb-tl-latex-extra_gh-eforms.pdf",
       {{"Integer.First", "3"}, {"Integer.Second", "4"}},
       {{"Integer.First", "3"}, {"TotalNumbers", ""}}},
      {"forms/pdfium_bug_507316.pdf", {{"txtName1", "A"}}, {{"txtName1", "A"}, {"txtName2", ""}}},
  };
  for (const CalculatedForm& form : forms) {
    SCOPED_TRACE(form.file);
    auto opened = open_corpus_file(form.file);
    ASSERT_TRUE(opened->id.has_value());
    for (const auto& [name, value] : form.fills) {
      const auto filled = apply_session_edit(opened->engine, *opened->id,
                                             EditOperation::FillField{name, forms::FieldValue::Text{value}});
      ASSERT_TRUE(filled) << name << ": " << filled.error().describe();
    }
    const cos::CosDocument& document = *opened->engine.find(*opened->id)->document;
    const PendingScriptEffects effects = take_script_effects(opened->engine, *opened->id);
    for (const auto& [name, value] : form.expected)
      EXPECT_EQ(value_of(document, name), value) << name << ": " << ::testing::PrintToString(effects.notices);
  }
}

}  // namespace
}  // namespace quirelet::engine
