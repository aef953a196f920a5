// Every corpus file through the tolerant reader, with the object layer's loader and qpdf as
// independent witnesses.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "captured_log.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/pdf-reader/load.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_reader {
namespace {

// When error is set, objects, pages and encrypted keep their defaults, so a page count of zero
// tells something about the file only after error has been checked.
struct FileOutcome {
  std::string path;
  std::optional<TolerantError> error;
  std::size_t objects = 0;
  std::size_t pages = 0;
  bool encrypted = false;
  bool cos_loaded = false;
  std::optional<std::size_t> qpdf_pages;  // none when qpdf cannot open the file
};

// What loading a file may fail with: header, cross-reference and section errors, and the
// refusals of the encrypted path.
bool is_load_failure(TolerantErrorKind kind) {
  switch (kind) {
    case TolerantErrorKind::Parse:
    case TolerantErrorKind::Xref:
    case TolerantErrorKind::IndirectObject:
    case TolerantErrorKind::ObjectIdMismatch:
    case TolerantErrorKind::Decompress:
    case TolerantErrorKind::IO:
    case TolerantErrorKind::DictKey:
    case TolerantErrorKind::ObjectType:
    case TolerantErrorKind::InvalidOffset:
    case TolerantErrorKind::MissingXrefEntry:
    case TolerantErrorKind::InvalidPassword:
    case TolerantErrorKind::UnsupportedSecurityHandler:
    case TolerantErrorKind::Decryption:
    case TolerantErrorKind::TryFromInt: return true;
    // A kind not listed above counts as a wrong failure, so a new kind returned by loading fails
    // the corpus test until it is added.
    default: return false;
  }
}

std::optional<std::size_t> qpdf_page_count(const std::filesystem::path& path) {
  const quirelet::testing::ProgramResult run =
      quirelet::testing::run_program({"/usr/bin/qpdf", "--show-npages", path.string()});
  // qpdf exits with 3 when it finished but had warnings, as it may for a damaged file it repaired,
  // so that output is still used.
  if (run.exit_code != 0 && run.exit_code != 3) return std::nullopt;
  std::size_t pages = 0;
  const char* begin = run.output.data();
  const char* end = begin + run.output.size();
  while (end > begin && (end[-1] == '\n' || end[-1] == '\r')) --end;
  const auto [rest, fault] = std::from_chars(begin, end, pages);
  // The number must fill the whole trimmed output: "12" gives 12, while "12 pages" or empty output
  // gives none.
  if (fault != std::errc() || rest != end) return std::nullopt;
  return pages;
}

FileOutcome examine(const std::filesystem::path& path, const std::filesystem::path& root, bool with_qpdf) {
  FileOutcome outcome;
  outcome.path = std::filesystem::relative(path, root).string();
  const std::vector<std::uint8_t> bytes = quirelet::testing::read_file(path);
  TolerantLoadOptions options;
  // This is 268435456 bytes, the same limit the object layer gets below, so unequal limits do not
  // explain a difference between the two loaders.
  options.decode_limit = std::size_t{256} << 20;
  auto document = load_tolerant_document(bytes, std::move(options));
  if (document) {
    outcome.objects = document->objects.size();
    outcome.pages = document->get_pages().size();
    // The trailer's Encrypt key counts even without decryption state; otherwise the page mismatch
    // of such a file would be filed under a page tree category.
    outcome.encrypted = document->encryption_state.has_value() || document->trailer.has("Encrypt");
  } else {
    outcome.error = std::move(document.error());
  }
  outcome.cos_loaded = cos::load_document(base::SharedBytes(bytes), std::nullopt, std::uint64_t{256} << 20).has_value();
  if (with_qpdf) outcome.qpdf_pages = qpdf_page_count(path);
  return outcome;
}

std::vector<FileOutcome> examine_corpus(bool with_qpdf) {
  const auto files = quirelet::testing::corpus_pdfs();
  const auto root = *quirelet::testing::corpus_dir();
  // The vector has its full size before the workers start and does not grow later, so they can
  // write to different elements without a lock, and results stay in corpus order.
  std::vector<FileOutcome> outcomes(files.size());
  std::atomic<std::size_t> next{0};
  {
    // A jthread joins in its destructor, so the inner block ends after the workers have finished.
    // Without the block, outcomes could be returned while still being written.
    std::vector<std::jthread> workers;
    const unsigned count = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned w = 0; w < count; ++w) {
      workers.emplace_back([&] {
        // The atomic increment gives an index to one worker alone: with three files, 0, 1 and 2 go
        // out once, and a worker that draws 3 or more stops.
        for (std::size_t i = next++; i < files.size(); i = next++) outcomes[i] = examine(files[i], root, with_qpdf);
      });
    }
  }
  return outcomes;
}

TEST(TolerantCorpus, LoadsOrNamesTheFailureAndAgreesOnPages) {
  QUIRELET_REQUIRE_CORPUS();
  const bool with_qpdf = std::filesystem::exists("/usr/bin/qpdf");
  // The reader logs every repair; thousands of lines would only bury the summary.
  const testing::CapturedLog quiet;
  const std::vector<FileOutcome> outcomes = examine_corpus(with_qpdf);
  // Without this check an empty corpus would pass, as the shares below would compare 0 with 0.
  ASSERT_FALSE(outcomes.empty());

  std::map<std::string, std::size_t> failures;
  std::size_t loaded = 0, cos_rejected = 0, cos_rejected_loaded = 0, compared = 0, agreed = 0;
  std::map<std::string, std::vector<std::string>> differences;
  for (const FileOutcome& file : outcomes) {
    SCOPED_TRACE(file.path);
    if (file.error) {
      EXPECT_TRUE(is_load_failure(file.error->kind())) << file.error->debug();
      EXPECT_FALSE(file.error->describe().empty());
      ++failures[file.error->describe()];
    } else {
      ++loaded;
    }
    if (!file.cos_loaded) {
      ++cos_rejected;
      // A file that loads with an empty object table is not counted as rescued.
      if (!file.error && file.objects > 0) ++cos_rejected_loaded;
    }
    if (!file.qpdf_pages) continue;
    ++compared;
    if (!file.error && file.pages == *file.qpdf_pages) {
      ++agreed;
      continue;
    }
    // The first match wins, so the order matters: an encrypted file with 0 pages is filed as
    // encrypted, not as lacking a page tree. An unencrypted one with 3 pages against 5 in qpdf
    // falls under "fewer pages".
    const std::string category = file.error                      ? "tolerant load failed"
                                 : file.encrypted                ? "encrypted, not opened without a password"
                                 : file.pages == 0               ? "no page tree found"
                                 : file.pages < *file.qpdf_pages ? "fewer pages"
                                                                 : "more pages";
    differences[category].push_back(file.path + " ours " + std::to_string(file.pages) + " qpdf " +
                                    std::to_string(*file.qpdf_pages));
  }

  std::printf("files %zu: loaded %zu, failed %zu\n", outcomes.size(), loaded, outcomes.size() - loaded);
  for (const auto& [message, count] : failures) std::printf("  failed %zu x %s\n", count, message.c_str());
  std::printf("object layer rejected %zu, of which loaded here with objects %zu\n", cos_rejected, cos_rejected_loaded);
  std::printf("page counts compared with qpdf %zu, agreed %zu\n", compared, agreed);
  for (const auto& [category, files] : differences) {
    std::printf("  %s: %zu\n", category.c_str(), files.size());
    for (const std::string& line : files) std::printf("    %s\n", line.c_str());
  }

  // Most of the corpus is sound: the reader must open nearly all of it, agree with qpdf on the
  // great majority of the files qpdf opens (the rest are damaged files that qpdf repairs by
  // other means), and find objects in most files the object layer gives up on.
  EXPECT_GE(loaded * 100, outcomes.size() * 95);
  if (with_qpdf) {
    // Multiplying both sides keeps the shares in whole numbers: of 50 files compared, 45 must
    // agree.
    EXPECT_GE(agreed * 100, compared * 90);
  }
  EXPECT_GE(cos_rejected_loaded * 2, cos_rejected);
}

}  // namespace
}  // namespace quirelet::pdf_reader
