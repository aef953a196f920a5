// How much of the text two other readers (pdftotext and mutool) find on the corpus's CJK and
// TeX font samples the page text finds too: where both peers agree on the count of non-space
// characters, ours must read nearly all of it. Many of these files embed CID fonts without a
// ToUnicode entry, whose text is otherwise lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "../src/page_content_text.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::render {
namespace {

constexpr std::string_view kPdftotext = "/usr/bin/pdftotext";
constexpr std::string_view kMutool = "/usr/bin/mutool";
constexpr double kAgreement = 0.01;  // peers within 1 % of each other count as agreeing
constexpr double kShare = 0.97;      // of their count, ours must read at least this much

// Files where the peers agree on text that is not there: a CID TrueType font with neither a
// ToUnicode map nor a 'cmap' table, whose CIDs both print as if they were Unicode values.
constexpr std::array<std::string_view, 1> kPeersReadCidsAsText = {"fonts/deb-tl-lang-chinese_example-single.pdf"};

bool is_space(char32_t c) noexcept {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v' || c == U'\u00A0';
}

std::size_t non_space_count(std::string_view utf8) {
  std::size_t count = 0;
  base::for_each_code_point(utf8, [&](char32_t c) { count += is_space(c) ? 0 : 1; });
  return count;
}

std::optional<std::size_t> peer_count(const std::vector<std::string>& argv) {
  const testing::ProgramResult result = testing::run_program(argv);
  if (result.exit_code != 0) return std::nullopt;
  return non_space_count(result.output);
}

std::size_t our_count(const std::filesystem::path& path) {
  auto document = pdf_syntax::SyntaxDocument::open(base::SharedBytes(testing::read_file(path)), {});
  if (!document) return 0;
  const auto cache = pdf_interpret::InterpreterCache::create();
  const auto settings = pdf_interpret::InterpreterSettings::make_default();
  std::size_t count = 0;
  for (const auto& page : document->pages()) {
    for (const TextChar& c : extract_page_content_text(page, cache, settings).chars) count += non_space_count(c.text);
  }
  return count;
}

TEST(TextPeersCorpus, CjkSamplesReadWhatBothPeersRead) {
  QUIRELET_REQUIRE_CORPUS();
  if (!std::filesystem::exists(kPdftotext) || !std::filesystem::exists(kMutool)) {
    GTEST_SKIP() << "pdftotext or mutool is not installed";
  }
  const auto root = *testing::corpus_dir();
  std::size_t compared = 0;
  for (const auto& path : testing::corpus_pdfs()) {
    const std::string relative = std::filesystem::relative(path, root).generic_string();
    if (!relative.starts_with("fonts/deb-tl-lang-") ||
        std::ranges::find(kPeersReadCidsAsText, relative) != kPeersReadCidsAsText.end()) {
      continue;
    }
    const auto poppler = peer_count({std::string(kPdftotext), "-q", path.string(), "-"});
    const auto mupdf = peer_count({std::string(kMutool), "draw", "-q", "-F", "txt", path.string()});
    if (!poppler || !mupdf || *poppler == 0) continue;
    const double peers = static_cast<double>(*poppler);
    if (std::abs(peers - static_cast<double>(*mupdf)) > kAgreement * peers) continue;
    ++compared;
    const std::size_t ours = our_count(path);
    EXPECT_GE(static_cast<double>(ours), kShare * peers)
        << relative << ": ours " << ours << ", pdftotext " << *poppler << ", mutool " << *mupdf;
  }
  EXPECT_GT(compared, 0U);
}

}  // namespace
}  // namespace quirelet::render
