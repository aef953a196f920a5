#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

#include "quirelet/cos/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cos {
namespace {

// Loads every object reachable from the trailer; returns how many failed to load.
std::size_t load_reachable(const CosDocument& document, std::size_t& reached) {
  std::deque<ObjectId> queue;
  CosObject(document.trailer()).enqueue_references(queue);
  std::set<std::uint32_t> seen;
  std::size_t failures = 0;
  while (!queue.empty()) {
    const ObjectId id = queue.front();
    queue.pop_front();
    if (!seen.insert(id.number).second) continue;
    const auto object = document.load_object(id.number);
    if (!object) {
      ++failures;
      continue;
    }
    (*object)->enqueue_references(queue);
  }
  reached = seen.size();
  return failures;
}

bool is_refusal(const CosError& error) {
  switch (error.kind) {
    case CosErrorKind::NotPdf:
    case CosErrorKind::PasswordRequired:
    case CosErrorKind::UnsupportedSecurity: return true;
    case CosErrorKind::Syntax: return error.text == "no objects found" || error.text == "no document catalog found";
    default: return false;
  }
}

// Files outside damaged/ whose objects are broken on purpose, so that some reachable objects
// cannot load (or, for the last, no catalog can be found at all). Each was checked by hand.
const std::map<std::string, std::string_view, std::less<>> kKnownBroken = {
    {"fonts/pdfjs_poppler-90-0-fuzzed.pdf", "fuzzed: three objects overwritten"},
    {"signed/pdfjs_poppler-395-0-fuzzed.pdf", "fuzzed: one object overwritten"},
    {"signed/qpdf_bad-content.pdf", "garbage with a few object headers, no PDF header"},
    {"structure/pyhanko_broken-objstream4.pdf", "index names a member its object stream does not hold"},
    {"xfa/pdfium_bug_1327884.pdf", "no header, truncated objects"},
    {"xfa/pdfium_xfa_bug_1042915.pdf", "catalog has neither /Type nor /Pages"},
    {"xfa/pdfium_xfa_bug_1043510.pdf", "catalog has neither /Type nor /Pages"},
    // Opened without a password although qpdf refuses the empty one; what decrypts then is not
    // the file's content. Depends on the security handler's password check.
    {"encrypted/pdfjs_issue19484_1.pdf", "R4 file of unknown password"},
    {"encrypted/pdfjs_issue19484_2.pdf", "R4 file of unknown password"},
};

std::string folder_of(const std::filesystem::path& file, const std::filesystem::path& root) {
  return std::filesystem::relative(file, root).begin()->string();
}

TEST(DocumentCorpus, EveryFileLoadsOrIsRefusedAsSpecified) {
  QUIRELET_REQUIRE_CORPUS();
  const std::filesystem::path root = *testing::corpus_dir();
  std::map<std::string, std::size_t> refusals;
  std::size_t loaded = 0;
  for (const auto& path : testing::corpus_pdfs()) {
    SCOPED_TRACE(path.string());
    const std::string folder = folder_of(path, root);
    const bool broken = folder == "damaged" || kKnownBroken.contains(std::filesystem::relative(path, root).string());
    auto document = load_document(SharedBytes(testing::read_file(path)), std::nullopt, kMaxDocumentDecodeLimit);
    if (!document) {
      EXPECT_TRUE(is_refusal(document.error())) << document.error().describe();
      // Intact files are refused only for their encryption.
      if (!broken) {
        EXPECT_NE(document.error().kind, CosErrorKind::Syntax) << document.error().describe();
      }
      ++refusals[document.error().describe()];
      continue;
    }
    ++loaded;
    std::size_t reached = 0;
    const std::size_t failures = load_reachable(*document, reached);
    if (!broken) {
      EXPECT_EQ(failures, 0u) << "of " << reached << " reachable objects";
    }
    // Reading every numbered object, broken ones included, must never crash.
    for (const std::uint32_t number : document->object_numbers()) (void)document->get_object(number);
  }
  for (const auto& [text, count] : refusals) std::cout << count << " refused: " << text << "\n";
  std::cout << loaded << " loaded\n";
}

}  // namespace
}  // namespace quirelet::cos
