// Password protection checked by qpdf after a full save, and the initial-view tool.
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace quirelet::automation {
namespace {

// Puts the program path in front of the given words, so a caller passes just the arguments:
// {"--check", locked} runs as /usr/bin/qpdf --check followed by the file. The tests read exit_code
// and output from the result.
quirelet::testing::ProgramResult qpdf(std::vector<std::string> words) {
  words.insert(words.begin(), "/usr/bin/qpdf");
  return quirelet::testing::run_program(words, true);
}

// One document passes through protect, save, undo, redo, unprotect and a second save. The order
// matters: the undo must meet the protect edit, and doc_unprotect needs the redo to have put the
// protection back.
TEST(ProtectionTools, ProtectedFileOpensWithEitherPasswordAndProtectionComesOff) {
  if (!std::filesystem::exists("/usr/bin/qpdf")) GTEST_SKIP() << "qpdf missing";
  ToolSession session;
  const fixtures::ScratchFolder folder("protection-tools");
  folder.write("a.pdf", fixtures::letter_pages(2));
  // The root has to be set before the first call, since the relative names a.pdf, locked.pdf and
  // open.pdf are looked up below it.
  session.root = folder.path();
  fixtures::call(session, "doc_open", R"({"path": "a.pdf"})");
  const Json protectedd = fixtures::call(
      session, "doc_protect",
      R"({"doc": 1, "open_password": "user1", "permissions_password": "owner1", "printing": "low", "copy": false})");
  ASSERT_TRUE(protectedd.is_object()) << protectedd;
  EXPECT_EQ(protectedd["undo"], "Protect with password");
  EXPECT_EQ(protectedd["security"]["protected"], true);
  // No save has run yet, so the protection is reported as pending although protected is already
  // true.
  EXPECT_EQ(protectedd["security"]["pending"], true);
  EXPECT_EQ(protectedd["security"]["method"], "AES, 256-bit");
  // The whole answer is turned into text first, so a password echoed in any member, at any depth,
  // would be found.
  EXPECT_EQ(protectedd.dump().find("owner1"), std::string::npos);
  EXPECT_EQ(protectedd.dump().find("user1"), std::string::npos);

  ASSERT_TRUE(fixtures::call(session, "doc_save", R"({"doc": 1, "path": "locked.pdf"})").is_object());
  const std::string locked = (folder.path() / "locked.pdf").string();
  EXPECT_NE(qpdf({"--check", locked}).exit_code, 0) << "no password must not open it";
  EXPECT_EQ(qpdf({"--check", "--password=user1", locked}).exit_code, 0);
  EXPECT_EQ(qpdf({"--check", "--password=owner1", locked}).exit_code, 0);
  // Read with the open password, so the listed limits are those of a plain reader. Printing "low"
  // gives low allowed and high refused, and copy false refuses extraction. Modifying was not
  // mentioned in the call, so its refusal comes from the tool's default.
  const std::string shown = qpdf({"--show-encryption", "--password=user1", locked}).output;
  EXPECT_NE(shown.find("extract for any purpose: not allowed"), std::string::npos) << shown;
  EXPECT_NE(shown.find("print low resolution: allowed"), std::string::npos) << shown;
  EXPECT_NE(shown.find("print high resolution: not allowed"), std::string::npos) << shown;
  EXPECT_NE(shown.find("modify anything: not allowed"), std::string::npos) << shown;

  // Saving to locked.pdf did not empty the history: the protect edit can still be undone and
  // redone afterwards.
  const Json undone = fixtures::call(session, "edit_undo", R"({"doc": 1})");
  EXPECT_EQ(undone["undone"], "Protect with password");
  fixtures::call(session, "edit_redo", R"({"doc": 1})");
  const Json removed = fixtures::call(session, "doc_unprotect", R"({"doc": 1})");
  EXPECT_EQ(removed["undo"], "Remove security");
  // The whole object is compared, so a leftover method or pending member would fail here.
  EXPECT_EQ(removed["security"], Json::parse(R"({"protected": false})"));
  ASSERT_TRUE(fixtures::call(session, "doc_save", R"({"doc": 1, "path": "open.pdf"})").is_object());
  const std::string open = (folder.path() / "open.pdf").string();
  EXPECT_EQ(qpdf({"--check", open}).exit_code, 0);
  EXPECT_NE(qpdf({"--show-encryption", open}).output.find("File is not encrypted"), std::string::npos);
}

TEST(ProtectionTools, OpenPasswordAloneKeepsTheDefaults) {
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(1));
  // A null printing counts as left out, which is why the answer below reports the default "high"
  // instead of an argument error.
  const Json answer = fixtures::call(session, "doc_protect", R"({"doc": 1, "open_password": "pw", "printing": null})");
  ASSERT_TRUE(answer.is_object()) << answer;
  EXPECT_EQ(answer["security"]["pending"], true);
  EXPECT_EQ(answer["security"]["printing"], "high");
  // A second call on the same document, this time with a password outside ASCII. An object means
  // success, because the tools answer a failure with an "error: " string.
  EXPECT_EQ(fixtures::call(session, "doc_protect", R"({"doc": 1, "open_password": "é", "compatibility": "aes-256"})")
                .is_object(),
            true);
}

TEST(InitialViewTool, ReadsChangesAndReportsValueNames) {
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(3));
  const Json read = fixtures::call(session, "doc_initial_view", R"({"doc": 1})");
  // Comparing the complete object pins the member names as well as the defaults: a missing or an
  // added member fails. Pages count from 1, and an unset language is null.
  EXPECT_EQ(read, Json::parse(R"({"initial_view": {"binding": "left", "center_window": false, "display_title": false,
      "fit_window": false, "full_screen": false, "hide_menubar": false, "hide_toolbar": false, "hide_window_ui": false,
      "language": null, "layout": "Default", "magnification": "Default", "navigation": "PageOnly", "page": 1}})"));

  // Arguments use lower-case names while the answer uses value names: two_up comes back as TwoUp
  // and the number 150 as Percent(150.0). The spaces around de-DE are trimmed.
  const Json changed = fixtures::call(session, "doc_initial_view",
                                      R"({"doc": 1, "layout": "two_up", "navigation": "bookmarks", "page": 3,
                                          "magnification": 150, "language": "  de-DE ", "binding": "right",
                                          "hide_toolbar": true})");
  EXPECT_EQ(changed["undo"], "Change initial view");
  const Json& view = changed["initial_view"];
  EXPECT_EQ(view["layout"], "TwoUp");
  EXPECT_EQ(view["navigation"], "Bookmarks");
  EXPECT_EQ(view["page"], 3);
  EXPECT_EQ(view["magnification"], "Percent(150.0)");
  EXPECT_EQ(view["language"], "de-DE");
  EXPECT_EQ(view["binding"], "right");
  EXPECT_EQ(view["hide_toolbar"], true);
  EXPECT_EQ(fixtures::call(session, "doc_initial_view", R"({"doc": 1})")["initial_view"], view)
      << "the change is read back from the document";

  // two_up is already the layout from the call above, so the request changes nothing.
  const Json same = fixtures::call(session, "doc_initial_view", R"({"doc": 1, "layout": "two_up"})");
  EXPECT_FALSE(same.contains("undo")) << "nothing changed, so no edit and no summary";

  struct Case {
    const char* args;
    const char* key;
    // Json rather than a string, so that one table can expect text, a number or null.
    Json expected;
  };
  // Out-of-range numbers are clamped, not refused: magnification 0 becomes 1 and 10000 becomes
  // 6400, while 12.5 passes unchanged, and page 0 becomes page 1. A language of spaces is trimmed
  // to nothing and reads back as null. The rows share one session, so each starts from the view
  // the previous row left, and just the row's own key is compared.
  const Case cases[] = {
      {R"({"doc": 1, "magnification": 0})", "magnification", "Percent(1.0)"},
      {R"({"doc": 1, "magnification": 10000})", "magnification", "Percent(6400.0)"},
      {R"({"doc": 1, "magnification": 12.5})", "magnification", "Percent(12.5)"},
      {R"({"doc": 1, "magnification": "fit_page"})", "magnification", "FitPage"},
      {R"({"doc": 1, "layout": "two_up_continuous_cover"})", "layout", "TwoUpContinuousCoverPage"},
      {R"({"doc": 1, "navigation": "page"})", "navigation", "PageOnly"},
      {R"({"doc": 1, "page": 0})", "page", 1},
      {R"({"doc": 1, "language": "   "})", "language", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixtures::call(session, "doc_initial_view", c.args)["initial_view"][c.key], c.expected) << c.args;
  }
}

}  // namespace
}  // namespace quirelet::automation
