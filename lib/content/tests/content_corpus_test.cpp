// Every page of every corpus file: its content read into operations that lie in order inside it,
// written back, and read again to the same operators with a stable written form.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "quirelet/content/content.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/testing/testing.hpp"
#include "round_trip.hpp"

namespace quirelet::content {
namespace {

constexpr std::uint64_t kDecodeLimit = 256ULL << 20;

// The decoded content of one page: a single stream, or the streams of a /Contents array joined
// by line feeds, since the array counts as one stream split anywhere between tokens. Streams
// that do not decode (an unsupported filter, the limit) are left out.
std::optional<std::vector<std::uint8_t>> page_content(const cos::CosDocument& doc, const cos::CosDictionary& page) {
  const cos::CosObject* contents = page.get("Contents");
  if (contents == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = doc.resolve(*contents);
  std::vector<cos::ObjectRef> parts;
  if (const cos::CosArray* array = resolved->as_array()) {
    for (const cos::CosObject& item : *array) parts.push_back(doc.resolve(item));
  } else {
    parts.push_back(resolved);
  }
  std::optional<std::vector<std::uint8_t>> content;
  for (const cos::ObjectRef& part : parts) {
    const cos::CosStream* stream = part->as_stream();
    if (stream == nullptr) continue;
    std::expected<std::vector<std::uint8_t>, cos::CosError> decoded = stream->decode(kDecodeLimit);
    if (!decoded) continue;
    if (!content) content.emplace();
    content->insert(content->end(), decoded->begin(), decoded->end());
    content->push_back('\n');
  }
  return content;
}

std::optional<std::string> check_page(std::span<const std::uint8_t> content) {
  const std::vector<ContentOperation> operations = parse_content(content);
  std::uint64_t previous_end = 0;
  for (const ContentOperation& operation : operations) {
    if (operation.start < previous_end || operation.end <= operation.start || operation.end > content.size()) {
      return "operation \"" + operation.op + "\" has the range " + std::to_string(operation.start) + ".." +
             std::to_string(operation.end);
    }
    previous_end = operation.end;
  }
  const ::testing::AssertionResult round_trip = testing_support::survives_round_trip(operations);
  if (!round_trip) return round_trip.message();
  return std::nullopt;
}

struct FileOutcome {
  std::uint64_t pages = 0;
  std::vector<std::string> failures;
};

FileOutcome check_file(const std::filesystem::path& path) {
  FileOutcome outcome;
  // Refused files and files that need a password have no pages to read.
  const std::expected<cos::CosDocument, cos::CosError> doc =
      cos::load_document(cos::SharedBytes(testing::read_file(path)), std::nullopt, kDecodeLimit);
  if (!doc) return outcome;
  for (const pagetree::PageEntry& page : pagetree::flatten_page_tree(*doc)) {
    const std::optional<std::vector<std::uint8_t>> content = page_content(*doc, page.dict);
    if (!content) continue;
    ++outcome.pages;
    if (std::optional<std::string> failure = check_page(*content)) {
      outcome.failures.push_back("page object " + page.id.to_string() + ": " + *failure);
    }
  }
  return outcome;
}

TEST(ContentCorpus, EveryPageSurvivesTheRoundTrip) {
  QUIRELET_REQUIRE_CORPUS();
  const std::vector<std::filesystem::path> files = testing::corpus_pdfs();
  std::vector<FileOutcome> outcomes(files.size());
  std::atomic<std::size_t> next{0};
  {
    std::vector<std::jthread> workers(std::max(1U, std::thread::hardware_concurrency()));
    for (std::jthread& worker : workers) {
      worker = std::jthread([&] {
        for (std::size_t i = next++; i < files.size(); i = next++) outcomes[i] = check_file(files[i]);
      });
    }
  }
  std::uint64_t pages = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    pages += outcomes[i].pages;
    for (const std::string& failure : outcomes[i].failures) ADD_FAILURE() << files[i] << "\n" << failure;
  }
  // A walk that silently found nothing must not pass as a success.
  EXPECT_GT(pages, 10000u);
  std::printf("%llu pages of %zu corpus files read and rewritten\n", static_cast<unsigned long long>(pages),
              files.size());
}

}  // namespace
}  // namespace quirelet::content
