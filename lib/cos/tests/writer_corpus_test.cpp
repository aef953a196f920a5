// Every loadable corpus file, written in full and as an incremental update after one change,
// must be accepted by qpdf and read back by us with every value the trailer reaches unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../src/save_internal.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/testing/testing.hpp"
#include "save_check.hpp"

namespace quirelet::cos {
namespace {

using save_check::compare_reachable;
using save_check::qpdf_check;

constexpr int kQpdfClean = 0;
constexpr int kQpdfErrors = 2;
constexpr int kQpdfWarnings = 3;

struct FileOutcome {
  bool loaded = false;
  std::vector<std::string> failures;
};

// A qpdf message line with numbers masked, so that renumbered objects and moved offsets do
// not count as a difference.
std::string masked(std::string_view line) {
  std::string out;
  for (char c : line) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit)
      out.push_back(c);
    else if (out.empty() || out.back() != '#')
      out.push_back('#');
  }
  return out;
}

std::set<std::string> masked_messages(const std::string& output) {
  std::set<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("WARNING") || line.starts_with("ERROR") || line.starts_with("qpdf:"))
      lines.insert(masked(line));
  }
  return lines;
}

// Messages about the file's own structure: the part our writer is answerable for. Damage in
// the document's values (a broken page tree, undecodable stream data, bad content) is carried
// over from the source as it is.
bool is_structural(const std::string& line) {
  static const std::regex kStructural(
      "damaged|xref|cross-reference|reconstruct|startxref|trailer|not a stream|expected [#]+ [#]+ obj|"
      "invalid password|encryption dictionary|unexpected EOF|linearization",
      std::regex::icase);
  return std::regex_search(line, kStructural);
}

// A clean source must give a clean file; otherwise no structural message may appear that qpdf
// did not already report for the source.
std::string judge(const char* form, const save_check::QpdfReport& source, const save_check::QpdfReport& ours) {
  std::string problem;
  if (source.exit_code == kQpdfClean && ours.exit_code != kQpdfClean) problem = "the source is clean";
  if (ours.exit_code != kQpdfClean && ours.exit_code != kQpdfWarnings && ours.exit_code != kQpdfErrors) {
    problem = "qpdf did not finish";
  }
  const std::set<std::string> inherited = masked_messages(source.output);
  for (const std::string& line : masked_messages(ours.output)) {
    if (problem.empty() && is_structural(line) && !inherited.contains(line)) problem = "new message " + line;
  }
  if (problem.empty()) return {};
  return std::string(form) + ": qpdf exit " + std::to_string(ours.exit_code) + " (source " +
         std::to_string(source.exit_code) + "), " + problem + "\n" + ours.output.substr(0, 2000);
}

// Our reader accepts a root that is no catalog (no /Type /Catalog, no /Pages) only when it can
// find a "trailer" keyword after rebuilding, which a file with a cross-reference stream has not.
bool root_is_catalog(const CosDocument& document) {
  const auto root = document.root_id();
  if (!root) return false;
  const CosDictionary* dict = document.get_object(root->number)->as_dictionary();
  return dict != nullptr &&
         (dict->get_name("Type") == std::optional<std::string_view>("Catalog") || dict->contains("Pages"));
}

std::string reread_difference(const char* form, const CosDocument& expected, const std::vector<std::uint8_t>& bytes) {
  auto reloaded = load_document(SharedBytes(bytes), std::nullopt, kMaxDocumentDecodeLimit);
  if (!reloaded && !root_is_catalog(expected)) return {};
  if (!reloaded) return std::string(form) + ": our reader refuses it: " + reloaded.error().describe();
  const std::string difference = compare_reachable(expected, *reloaded);
  return difference.empty() ? std::string() : std::string(form) + ": " + difference;
}

// A full rewrite (alternating between object streams and a table) and an incremental update
// after adding a key to the catalog.
FileOutcome check_file(const std::filesystem::path& path, bool object_streams) {
  FileOutcome outcome;
  const std::vector<std::uint8_t> source = testing::read_file(path);
  auto loaded = load_document(SharedBytes(source), std::nullopt, kMaxDocumentDecodeLimit);
  if (!loaded) return outcome;
  outcome.loaded = true;
  const CosDocument& original = *loaded;
  const save_check::QpdfReport source_verdict = qpdf_check(source);
  const auto record = [&outcome](std::string failure) {
    if (!failure.empty()) outcome.failures.push_back(std::move(failure));
  };

  SaveOptions options;
  options.modification_date = format_pdf_date(1'700'000'000);
  options.object_streams = object_streams;
  // What the saved file should read as: the document with the date set and the kids of its page
  // tree that lead to no object dropped.
  CosDocument dated = original.clone();
  set_info_entry(dated, options);
  drop_missing_page_tree_kids(dated);
  auto full = save_document(original, options);
  if (!full) {
    record("full: " + full.error().describe());
  } else {
    record(judge("full", source_verdict, qpdf_check(*full)));
    record(reread_difference("full", dated, *full));
  }

  CosDocument edited = dated.clone();
  if (const auto root = edited.root_id()) {
    CosObject catalog = edited.get_object(root->number)->clone();
    if (CosDictionary* dict = catalog.as_dictionary()) dict->set("QuireletSaved", CosObject(true));
    edited.replace_object(root->number, std::move(catalog));
  }
  SaveOptions undated = options;
  undated.modification_date.reset();
  auto updated = save(edited, undated);
  if (!updated) {
    record("update: " + updated.error().describe());
    return outcome;
  }
  const bool appended = !edited.sections().empty() && updated->size() > source.size() &&
                        std::equal(source.begin(), source.end(), updated->begin());
  if (!edited.sections().empty() && !appended) record("update: the source bytes were not kept");
  record(judge("update", source_verdict, qpdf_check(*updated)));
  record(reread_difference("update", edited, *updated));
  return outcome;
}

TEST(WriterCorpus, RewrittenAndUpdatedFilesReadBackEqual) {
  QUIRELET_REQUIRE_CORPUS();
  const std::vector<std::filesystem::path> files = testing::corpus_pdfs();
  std::vector<FileOutcome> outcomes(files.size());
  std::atomic<std::size_t> next{0};
  {
    std::vector<std::jthread> workers;
    const unsigned count = std::max(1U, std::thread::hardware_concurrency());
    for (unsigned w = 0; w < count; ++w) {
      workers.emplace_back([&] {
        for (std::size_t i = next++; i < files.size(); i = next++) outcomes[i] = check_file(files[i], i % 2 == 0);
      });
    }
  }
  std::size_t loaded = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    loaded += outcomes[i].loaded ? 1 : 0;
    for (const std::string& failure : outcomes[i].failures) ADD_FAILURE() << files[i] << "\n" << failure;
  }
  EXPECT_GT(loaded, files.size() / 2) << "most of the corpus should load";
  std::printf("%zu of %zu corpus files loaded and checked\n", loaded, files.size());
}

}  // namespace
}  // namespace quirelet::cos
