// The PDF/A verification on the corpus's pdfa files against the verdicts the manifest records,
// and the conversion of every such file: the converted file has no fixable finding left,
// declares itself, and passes qpdf's check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <sstream>

#include "quirelet/cos/writer.hpp"
#include "quirelet/preflight/convert.hpp"
#include "quirelet/preflight/verify.hpp"
#include "quirelet/preflight/xmp.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::preflight {
namespace {

struct ManifestRow {
  std::string path;
  std::string notes;
};

std::vector<ManifestRow> pdfa_rows() {
  std::vector<ManifestRow> rows;
  const auto corpus = quirelet::testing::corpus_dir();
  if (!corpus) return rows;
  std::ifstream manifest(*corpus / "manifest.tsv");
  for (std::string line; std::getline(manifest, line);) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.size() < 8) continue;
    const std::string themes = "," + fields[5] + ",";
    if (themes.find(",pdfa,") == std::string::npos) continue;
    rows.push_back({fields[0], fields[7]});
  }
  return rows;
}

std::optional<cos::CosDocument> load_file(const std::filesystem::path& file) {
  auto bytes = quirelet::testing::read_file(file);
  auto loaded = cos::load_document(base::SharedBytes(std::move(bytes)), std::nullopt, 1ULL << 30);
  if (!loaded) return std::nullopt;
  return std::move(*loaded);
}

// The verdict the manifest records against the levels this verifier checks: PDF/A-2, PDF/A-2b
// and PDF/A-3b. Files judged against other levels or standards have none.
std::optional<bool> expected_pass(const std::string& notes) {
  for (const std::string_view level : {"PDF/A-2,", "PDF/A-2b,", "PDF/A-3b,"}) {
    if (notes.find("expected=pass against " + std::string(level)) != std::string::npos) return true;
    if (notes.find("expected=fail against " + std::string(level)) != std::string::npos) return false;
  }
  return std::nullopt;
}

// The clause the manifest names, e.g. "6.3.2" from "clause 6.3 Annotations / 6.3.2 ...".
std::string manifest_clause(const std::string& notes) {
  const std::size_t at = notes.find("clause ");
  if (at == std::string::npos) return {};
  std::size_t end = notes.find_first_of(" (;", at + 7);
  std::string clause = notes.substr(at + 7, end - at - 7);
  // The veraPDF rows name the section and then the subclause after a slash.
  const std::size_t slash = notes.find(" / ", at);
  if (slash != std::string::npos && slash < notes.find(';', at)) {
    std::size_t last = notes.rfind(" / ", notes.find("(", at));
    const std::size_t start = last + 3;
    clause = notes.substr(start, notes.find(' ', start) - start);
  }
  return clause;
}

// Files on which the rules, as they are meant to be, judge differently from the manifest, and
// why. A disagreement outside this table fails; so does an entry that no longer disagrees.
const std::map<std::string, std::string_view>& explained_disagreements() {
  static const std::map<std::string, std::string_view> kExplained = {
      {"pdfa/bfo_pdfa2-6-1-7-2-bfo-t01-fail.pdf",
       "the stream rules test filters, external files and subtypes, not the stream keyword and Length "
       "syntax this file breaks"},
      {"pdfa/verapdf_A-2b_6-1-7-1-t03-fail-a.pdf",
       "the stream rules test filters, external files and subtypes, not the stream dictionary syntax "
       "this file breaks"},
      {"pdfa/bfo_pdfa2-6-3-3-bfo-t01-fail.pdf",
       "the appearance rule asks for an /N entry only; this file's appearance dictionary is malformed in "
       "a way the rule does not look at"},
      {"pdfa/verapdf_A-2b_6-1-3-t01-fail-c.pdf",
       "the trailer rule checks encryption only, not the file identifier missing from this linearized "
       "file's first-page trailer"},
      {"pdfa/verapdf_A-2b_6-2-4-3-t01-fail-q.pdf",
       "a GTS_PDFA1 output intent counts whatever its profile: this one is monochrome, yet DeviceRGB text "
       "is drawn"},
  };
  return kExplained;
}

// The recorded clause of a failing file that these rules cannot see: checked clauses are listed,
// a failure recorded under any other clause is outside what this verifier knows.
bool covered(const std::string& clause) {
  static const std::set<std::string> kCovered = {"6.1.3", "6.1.7.1",  "6.1.7.2", "6.2.3", "6.2.4.3", "6.2.8",
                                                 "6.2.9", "6.2.11.4", "6.3.1",   "6.3.2", "6.3.3",   "6.4.1",
                                                 "6.5.1", "6.5.2",    "6.6.2.1", "6.6.3", "6.6.4",   "6.8"};
  return kCovered.contains(clause);
}

std::string summary(const PdfaReport& report) {
  std::string out;
  for (const PdfaFinding& f : report) out += "  " + f.clause + " " + f.message + "\n";
  return out;
}

// The first page drawn by mutool in grey at 36 dpi, as its raw pixels; none when it fails.
std::optional<std::vector<std::uint8_t>> draw_first_page(std::span<const std::uint8_t> file) {
  std::string folder = (std::filesystem::temp_directory_path() / "quirelet-pdfa-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return std::nullopt;
  const std::filesystem::path in = std::filesystem::path(folder) / "in.pdf";
  const std::filesystem::path out = std::filesystem::path(folder) / "out.pgm";
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  const auto run = quirelet::testing::run_program(
      {"/usr/bin/mutool", "draw", "-q", "-r", "36", "-c", "gray", "-o", out.string(), in.string(), "1"});
  std::vector<std::uint8_t> pixels = quirelet::testing::read_file(out);
  std::filesystem::remove_all(folder);
  if (run.exit_code != 0 || pixels.empty()) return std::nullopt;
  return pixels;
}

// The share of grey samples that differ by at most 8 (headers compared as samples too).
double similarity(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  std::size_t same = 0;
  for (std::size_t i = 0; i < a.size(); ++i) same += std::abs(int{a[i]} - int{b[i]}) <= 8 ? 1 : 0;
  return static_cast<double>(same) / static_cast<double>(a.size());
}

TEST(PdfaCorpus, VerdictsAgreeWithTheManifestWhereTheRulesReach) {
  QUIRELET_REQUIRE_CORPUS();
  const auto corpus = *quirelet::testing::corpus_dir();
  int judged = 0, agreed = 0;
  std::string outside;
  std::set<std::string> still_disagreeing;
  for (const ManifestRow& row : pdfa_rows()) {
    const auto verdict = expected_pass(row.notes);
    if (!verdict) continue;
    const auto doc = load_file(corpus / row.path);
    ASSERT_TRUE(doc) << row.path;
    const bool pdfa3 = row.notes.find("against PDF/A-3b") != std::string::npos;
    const PdfaReport report = verify_pdfa(*doc, pdfa3);
    ++judged;
    const bool passes = report.empty();
    if (passes == *verdict) {
      ++agreed;
      continue;
    }
    const std::string clause = manifest_clause(row.notes);
    // A failure found where the manifest expects a pass is a fault unless explained; a missed
    // failure is one only when the recorded clause is a rule we check.
    const bool fault = *verdict || covered(clause);
    if (explained_disagreements().contains(row.path)) {
      still_disagreeing.insert(row.path);
    } else if (fault) {
      ADD_FAILURE() << row.path << " expected " << (*verdict ? "pass" : "fail") << " (clause " << clause
                    << "), found:\n"
                    << summary(report);
    } else {
      outside += "  " + row.path + " (clause " + clause + ")\n";
    }
  }
  EXPECT_GT(judged, 20);
  for (const auto& [path, reason] : explained_disagreements())
    EXPECT_TRUE(still_disagreeing.contains(path)) << path << " agrees now; drop its explanation: " << reason;
  std::printf("PDF/A verdicts: %d of %d agree; failures missed under clauses these rules do not check:\n%s", agreed,
              judged, outside.c_str());
}

TEST(PdfaCorpus, ConvertedFilesVerifyDeclareThemselvesAndPassQpdf) {
  QUIRELET_REQUIRE_CORPUS();
  const auto corpus = *quirelet::testing::corpus_dir();
  for (const ManifestRow& row : pdfa_rows()) {
    auto doc = load_file(corpus / row.path);
    if (!doc) continue;
    for (const bool pdfa3 : {false, true}) {
      cos::CosDocument work = doc->clone();
      auto converted = convert_to_pdfa(work, pdfa3);
      ASSERT_TRUE(converted) << row.path << ": " << converted.error().describe();
      // Multimedia annotations leave every page but stay in the file as objects, so their
      // finding is the one fixable kind that the conversion's own report still lists.
      for (const PdfaFinding& f : converted->report)
        EXPECT_TRUE(!f.fixable || f.clause == "6.3.1") << row.path << " still has " << f.clause << " " << f.message;
      auto saved = cos::save_document(work, {});
      ASSERT_TRUE(saved) << row.path;
      auto reloaded = cos::load_document(base::SharedBytes(*saved), std::nullopt, 1ULL << 30);
      ASSERT_TRUE(reloaded) << row.path;
      // The saved file may lose objects nothing refers to, so its report can only be shorter.
      for (const PdfaFinding& f : verify_pdfa(*reloaded, pdfa3)) {
        EXPECT_TRUE(!f.fixable || f.clause == "6.3.1") << row.path << " saved with " << f.clause << " " << f.message;
        EXPECT_NE(std::ranges::find(converted->report, f), converted->report.end()) << row.path << " " << f.message;
      }
      const ConformanceIds ids = read_conformance_ids(*reloaded);
      ASSERT_TRUE(ids.pdfa) << row.path;
      EXPECT_EQ(ids.pdfa->first, pdfa3 ? 3 : 2);
      EXPECT_EQ(ids.pdfa->second, "B");
      if (pdfa3) continue;
      // Repairs change flags and dictionaries, never content: the first page looks the same.
      if (const auto source_pixels = draw_first_page(quirelet::testing::read_file(corpus / row.path))) {
        const auto converted_pixels = draw_first_page(*saved);
        ASSERT_TRUE(converted_pixels) << row.path;
        EXPECT_GE(similarity(*source_pixels, *converted_pixels), 0.98) << row.path;
      }
      if (!quirelet::testing::qpdf_available()) continue;
      // The conversion never touches content: warnings about the source stay, and a source whose
      // content qpdf cannot decode keeps that error. No new error may appear.
      const auto source = quirelet::testing::read_file(corpus / row.path);
      const auto before = quirelet::testing::run_qpdf("--check", source, quirelet::testing::QpdfOutput::None);
      const auto check = quirelet::testing::run_qpdf("--check", *saved, quirelet::testing::QpdfOutput::None);
      if (before.exit_code != 2) {
        EXPECT_NE(check.exit_code, 2) << row.path << "\n" << check.messages;
      }
    }
  }
}

}  // namespace
}  // namespace quirelet::preflight
