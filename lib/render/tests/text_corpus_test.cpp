// The text of every page of a sample of the corpus's text files, extracted without a crash, the layout's
// invariants kept on every page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../src/page_content_text.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::render {
namespace {

bool keeps_invariants(const PageText& text) {
  if (text.line_ids.size() != text.chars.size() || text.space_before.size() != text.chars.size()) return false;
  for (std::size_t i = 0; i < text.chars.size(); ++i) {
    const bool first_of_line = i == 0 || text.line_ids[i] != text.line_ids[i - 1];
    if (first_of_line && text.space_before[i]) return false;
    if (i > 0 && text.line_ids[i] < text.line_ids[i - 1]) return false;
  }
  return true;
}

// A sample spread over the folder: the whole folder takes too long under the sanitizers.
constexpr std::size_t kSampleEvery = 10;

TEST(TextCorpus, EveryPageOfSampledTextFilesExtracts) {
  QUIRELET_REQUIRE_CORPUS();
  const auto root = *testing::corpus_dir();
  const auto passwords = testing::corpus_passwords();
  std::size_t seen = 0;
  std::size_t files = 0;
  std::size_t characters = 0;
  for (const auto& path : testing::corpus_pdfs()) {
    const std::string relative = std::filesystem::relative(path, root).generic_string();
    if (!relative.starts_with("text/")) continue;
    if (seen++ % kSampleEvery != 0) continue;
    const auto password = passwords.contains(relative) ? passwords.at(relative) : std::string();
    auto document =
        pdf_syntax::SyntaxDocument::open(base::SharedBytes(testing::read_file(path)), testing::bytes(password));
    if (!document) continue;
    ++files;
    const auto cache = pdf_interpret::InterpreterCache::create();
    const auto settings = pdf_interpret::InterpreterSettings::make_default();
    for (const auto& page : document->pages()) {
      const PageText text = extract_page_content_text(page, cache, settings);
      EXPECT_TRUE(keeps_invariants(text)) << relative;
      characters += text.size();
    }
  }
  EXPECT_GT(files, 0U);
  EXPECT_GT(characters, 0U);
}

}  // namespace
}  // namespace quirelet::render
