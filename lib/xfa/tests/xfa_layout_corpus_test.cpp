// Every dynamic XFA form of the corpus lays out into a sane number of pages without an error.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "quirelet/testing/testing.hpp"
#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/layout.hpp"
#include "quirelet/xfa/packets.hpp"
#include "quirelet/xfa/template.hpp"

namespace quirelet::xfa {
namespace {

std::vector<std::string> xfa_corpus_files() {
  return quirelet::testing::corpus_files_with_theme("xfa");
}

TEST(XfaLayoutCorpus, EveryDynamicFormLaysOut) {
  QUIRELET_REQUIRE_CORPUS();
  std::size_t laid_out = 0;
  for (const std::string& file : xfa_corpus_files()) {
    SCOPED_TRACE(file);
    const auto bytes = quirelet::testing::read_file(*quirelet::testing::corpus_dir() / file);
    auto document = cos::load_document(base::SharedBytes(bytes), std::nullopt, cos::kMaxDocumentDecodeLimit);
    if (!document) continue;
    const auto packets = read_xfa_packets(*document);
    if (!packets || !*packets || (*packets)->xml.empty()) continue;
    // Static forms (rendering not needed and fields present) keep their own pages.
    if (!(*packets)->needs_rendering && (*packets)->has_fields) continue;
    const auto parsed = parse_xfa_template((*packets)->xml);
    if (!parsed) continue;  // unreadable templates are the parser's tests' business
    const std::optional<XfaDataTree> data = parse_xfa_datasets((*packets)->xml);
    const auto form = layout_template_pages(parsed->xfa_template, data ? &*data : nullptr);
    ASSERT_TRUE(form.has_value()) << form.error().fmt();
    EXPECT_GE(form->pages.size(), 1u);
    EXPECT_LE(form->pages.size(), 50u);
    std::size_t items = 0;
    for (const LaidOutPage& page : form->pages) {
      EXPECT_GT(page.width, 0);
      EXPECT_GT(page.height, 0);
      items += page.items.size();
    }
    std::cout << file << ": " << form->pages.size() << " pages, " << items << " items, " << form->widget_count
              << " widgets, " << form->notes.size() << " notes\n";
    ++laid_out;
  }
  EXPECT_GT(laid_out, 0u);
}

}  // namespace
}  // namespace quirelet::xfa
