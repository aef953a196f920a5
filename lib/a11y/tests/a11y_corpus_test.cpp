// The checker over every corpus file of the themes pdfa, structure and text: no crash, 32 results,
// and document facts that agree with qpdf's description of the catalog; and ten tagged files
// whose findings were written down by reading them.
#include <gtest/gtest.h>

#include <iostream>
#include <nlohmann/json.hpp>

#include "quirelet/a11y/alt.hpp"
#include "quirelet/a11y/check_run.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::a11y {
namespace {

using json = nlohmann::json;
using R = AccessibilityRule;

// Every load failure becomes nullopt, so each caller decides what it means: the sweep over all
// files skips such a file, while the test on hand-read files fails. No password is passed, and the
// decode limit is the largest the loader allows.
std::optional<cos::CosDocument> load(const std::filesystem::path& path) {
  auto doc =
      cos::load_document(base::SharedBytes(testing::read_file(path)), std::nullopt, cos::kMaxDocumentDecodeLimit);
  if (!doc) return std::nullopt;
  return std::move(*doc);
}

// Only the name of the folder directly above the file is compared, so a PDF in a deeper subfolder
// of pdfa, structure or text is left out.
std::vector<std::filesystem::path> themed_files() {
  std::vector<std::filesystem::path> files;
  for (const auto& path : testing::corpus_pdfs()) {
    const std::string folder = path.parent_path().filename().string();
    if (folder == "pdfa" || folder == "structure" || folder == "text") files.push_back(path);
  }
  return files;
}

std::vector<std::string> messages(const RuleResult& result) {
  std::vector<std::string> out;
  for (const Finding& f : result.findings) out.push_back(f.message);
  return out;
}

// Selects rules by number instead of relying on the defaults, which skip the colour contrast rule.
AccessibilityCheckOptions every_rule() {
  AccessibilityCheckOptions options;
  // The counter is eight bits wide, so the loop ends only while kRuleCount is at most 255.
  for (std::uint8_t n = 0; n < kRuleCount; ++n) options.rules.insert(n);
  return options;
}

// The catalog as qpdf describes it, references followed once.
struct QpdfCatalog {
  bool has_tree = false;
  bool marked = false;
  bool has_lang = false;
};

// Any failure on qpdf's side gives nullopt, and the caller then leaves the file uncompared instead
// of reporting a mismatch.
std::optional<QpdfCatalog> qpdf_catalog(const std::filesystem::path& path) {
  const auto run = testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=qpdf", path.string()});
  // qpdf exits with 3 when it succeeded with warnings, which is common for damaged corpus files,
  // so that output is still used.
  if (run.exit_code != 0 && run.exit_code != 3) return std::nullopt;
  // With the last argument false, bad JSON gives a discarded value instead of an exception.
  const json doc = json::parse(run.output, nullptr, false);
  if (doc.is_discarded()) return std::nullopt;
  // In version 2 of qpdf's JSON, "qpdf" is an array of two: a header first, then the map of
  // objects.
  const json& objects = doc.at("qpdf").at(1);
  // A reference such as "12 0 R" is looked up under the key "obj:12 0 R". A direct value is
  // returned as it is, and a reference to an object that isn't listed gives nullptr, which callers
  // must test.
  const auto resolve = [&](const json& value) -> const json* {
    if (value.is_string() && value.get<std::string>().ends_with(" R")) {
      const auto found = objects.find("obj:" + value.get<std::string>());
      return found == objects.end() ? nullptr : &found->at("value");
    }
    return &value;
  };
  const json& trailer = objects.at("trailer").at("value");
  if (!trailer.contains("/Root")) return std::nullopt;
  const json* catalog = resolve(trailer.at("/Root"));
  if (catalog == nullptr || !catalog->is_object()) return std::nullopt;
  QpdfCatalog facts;
  // The key alone counts; its value is not looked at.
  facts.has_tree = catalog->contains("/StructTreeRoot");
  if (catalog->contains("/MarkInfo")) {
    const json* mark_info = resolve(catalog->at("/MarkInfo"));
    // Comparing with the JSON value true rejects numbers and strings, so only a real boolean marks
    // the document.
    facts.marked = mark_info != nullptr && mark_info->is_object() && mark_info->contains("/Marked") &&
                   mark_info->at("/Marked") == true;
  }
  if (catalog->contains("/Lang")) {
    const json* lang = resolve(catalog->at("/Lang"));
    if (lang != nullptr && lang->is_string()) {
      const std::string text = lang->get<std::string>();
      // qpdf writes text strings with the prefix "u:", so the search starts at index 2. "u:en"
      // counts as a language; "u:" followed by spaces does not, and neither does a name such as
      // "/en".
      facts.has_lang = text.starts_with("u:") && text.find_first_not_of(" \t\r\n", 2) != std::string::npos;
    }
  }
  return facts;
}

TEST(AccessibilityCorpus, EveryThemedFileIsCheckedAndAgreesWithQpdf) {
  QUIRELET_REQUIRE_CORPUS();
  const bool oracle = std::filesystem::exists("/usr/bin/qpdf");
  std::size_t checked = 0, compared = 0;
  for (const auto& path : themed_files()) {
    SCOPED_TRACE(path.string());
    const auto doc = load(path);
    if (!doc) continue;
    const auto results = run_accessibility_check(*doc, every_rule());
    ASSERT_EQ(results.size(), kRuleCount);
    // The extra one is the closing entry that says how many findings were left out.
    for (const RuleResult& result : results) EXPECT_LE(result.findings.size(), MAX_FINDINGS_PER_RULE + 1);
    (void)list_figures(*doc);
    ++checked;
    if (!oracle) continue;
    const auto facts = qpdf_catalog(path);
    if (!facts) continue;
    const auto tagged = messages(results[static_cast<std::size_t>(R::TaggedPdf)]);
    // Looks for the whole message, so the wording here must match the checker's exactly.
    const auto has = [&](std::string_view message) { return std::ranges::find(tagged, message) != tagged.end(); };
    EXPECT_EQ(has("The document has no tags (structure tree)"), !facts->has_tree);
    EXPECT_EQ(has("The document isn't marked as tagged (MarkInfo Marked)"), !facts->marked);
    EXPECT_EQ(results[static_cast<std::size_t>(R::PrimaryLanguage)].status == RuleStatus::Passed, facts->has_lang);
    ++compared;
  }
  // The counts are printed and not asserted: without qpdf the test still passes, with 0 files
  // compared.
  std::cout << checked << " files checked, " << compared << " compared with qpdf\n";
}

// Expected values for one file. The two figure counts differ when a figure has alternate text: 1
// and 0 means one figure listed and none reported.
struct TaggedFile {
  std::string_view path;
  std::vector<std::string> tagged_pdf;  // the Tagged PDF rule's findings
  bool language;                        // Primary language passes
  std::size_t figures;                  // figures listed
  std::size_t figures_without_alt;      // findings of Figures alternate text
};

TEST(AccessibilityCorpus, TaggedFilesGiveTheFindingsReadFromThem) {
  QUIRELET_REQUIRE_CORPUS();
  const std::string unmarked = "The document isn't marked as tagged (MarkInfo Marked)";
  const TaggedFile files[] = {
      {"pdfa/verapdf_ISO32000-1_6-8-2-2-t01-fail-d.pdf", {unmarked}, false, 1, 1},
      // Its RoleMap maps Rectangle to Figure, and the Rectangle element has no Alt.
      {"pdfa/verapdf_A-1a_6-8-3-4-t01-pass-a.pdf", {}, false, 1, 1},
      {"text/pypdf_two-different-pages.pdf", {}, true, 0, 0},
      {"structure/pdfcpu_utf8test.pdf", {}, true, 1, 0},
      {"text/pdfplumber_extra-attrs-example.pdf", {}, false, 3, 3},
      {"structure/pdfplumber_figure_structure.pdf", {}, true, 1, 1},
      {"structure/pdfbox_AcrobatMerge-SameNameNode.pdf", {unmarked}, false, 0, 0},
      {"structure/pdf20ex_pdf20-utf8-test.pdf", {}, true, 1, 0},
      {"pdfa/verapdf_UA-2_8.6-t01-fail-a.pdf", {}, true, 0, 0},
      {"structure/deb-tl-latex-extra_ex-alt-actualtext-luatex.pdf", {}, true, 0, 0},
  };
  for (const TaggedFile& file : files) {
    SCOPED_TRACE(file.path);
    // corpus_dir() is dereferenced here, so the corpus check at the top of the test has to come
    // first.
    const auto doc = load(*testing::corpus_dir() / file.path);
    ASSERT_TRUE(doc);
    const auto results = run_accessibility_check(*doc, every_rule());
    // Compares the full list, so an additional finding or another order fails too.
    EXPECT_EQ(messages(results[static_cast<std::size_t>(R::TaggedPdf)]), file.tagged_pdf);
    EXPECT_EQ(results[static_cast<std::size_t>(R::PrimaryLanguage)].status == RuleStatus::Passed, file.language);
    EXPECT_EQ(list_figures(*doc).size(), file.figures);
    EXPECT_EQ(results[static_cast<std::size_t>(R::FiguresAltText)].findings.size(), file.figures_without_alt);
  }
}

}  // namespace
}  // namespace quirelet::a11y
