// Real documents of the corpus, one per theme, in the window at 100 %: the page area shows
// page 1 as Vellumor-cli render draws it once the placeholder has been replaced.
#include <gtest/gtest.h>

#include "page_view_window.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::PageViewWindow;
using view_testing::rect_of;

class PageViewCorpus : public PageViewWindow, public ::testing::WithParamInterface<const char*> {};

TEST_P(PageViewCorpus, PageOneAt100PercentAgreesWithTheCommandLineRendering) {
  QUIRELET_REQUIRE_CORPUS();
  const auto files = testing::corpus_files_with_theme(GetParam());
  const auto passwords = testing::corpus_passwords();
  // The first file of the theme that opens without a password.
  const auto file = std::ranges::find_if(files, [&](const std::string& f) { return !passwords.contains(f); });
  if (file == files.end()) GTEST_SKIP() << "no unprotected file with theme " << GetParam();
  SCOPED_TRACE(*file);
  const auto bytes = testing::read_file(*testing::corpus_dir() / *file);
  ASSERT_FALSE(bytes.empty());
  start(testing::text_of(bytes));
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"set", "key=zoom", "value=100"});
  ok({"set", "key=page", "value=1"});
  const json state =
      settled([](const json& s) { return s["zoom_percent"] == 100 && s["page"] == 1 && rect_of(s, 1).is_array(); });
  const json page = rect_of(state, 1);
  ASSERT_TRUE(page.is_array()) << state.dump();
  EXPECT_GE(agreement(screenshot("page.png"), page, state["viewport"], cli_render(1)), 0.98);
}

INSTANTIATE_TEST_SUITE_P(Themes, PageViewCorpus,
                         ::testing::Values("annots", "fonts", "forms", "images", "render", "structure", "text"));

}  // namespace
}  // namespace quirelet::gui
