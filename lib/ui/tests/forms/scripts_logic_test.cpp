// What the window decides about document JavaScript and custom stamps before drawing anything:
// the console's lines, the plan for a script's effects, the scripts dialog's edits and the
// Create Custom Stamp dialog's proposals and checks.
#include "forms/scripts_logic.hpp"

#include <gtest/gtest.h>

#include "on_page/custom_stamp_rules.hpp"

namespace quirelet::gui {
namespace {

using Set = engine::EditOperation::SetDocumentJavaScript;

// Blank input gives std::nullopt rather than an empty echo, so a caller can tell "no line at all"
// from a line that holds only the prompt.
TEST(ScriptsLogic, TheConsoleEchoesTrimmedInputAndSkipsBlankInput) {
  EXPECT_EQ(console_echo("  1+1 \n"), "> 1+1");
  // U+00A0, U+2003 and U+3000 take two or three bytes each in UTF-8, so a trim that tests single
  // bytes for ASCII space would leave them in place.
  EXPECT_EQ(console_echo("\u00a0\u2003x = 2;\u3000"), "> x = 2;") << "Unicode white space is trimmed too";
  EXPECT_EQ(console_echo("a\n  b"), "> a\n  b") << "inner lines keep their spaces";
  EXPECT_EQ(console_echo(""), std::nullopt);
  EXPECT_EQ(console_echo(" \t\n\u00a0 "), std::nullopt);
}

// One outcome is filled in step by step, so the order of the statements matters: each check relies
// on the fields set before it.
TEST(ScriptsLogic, AScriptsErrorWinsOverItsValue) {
  js::ScriptOutcome outcome;
  EXPECT_EQ(console_result_line(outcome), std::nullopt) << "no value, no error: no line";
  outcome.result = "2";
  EXPECT_EQ(console_result_line(outcome), "2");
  // The result is still "2" here, which is what makes the next check one of precedence.
  outcome.error = "ReferenceError: nope is not defined";
  EXPECT_EQ(console_result_line(outcome), "Error: ReferenceError: nope is not defined");
  // A console run keeps its own error for after the effects; a button run hands it on.
  outcome.console_lines = {"hello"};
  // The flag decides whether the run's own error joins the notices. With false it is left out,
  // since console_result_line already gives it a line; with true it goes in without the "Error: "
  // prefix, which plan_script_effects adds when it turns an error into a console line.
  EXPECT_TRUE(effects_of_run(outcome, false).notices.empty());
  EXPECT_EQ(effects_of_run(outcome, true).notices, std::vector<std::string>{"ReferenceError: nope is not defined"});
  EXPECT_EQ(effects_of_run(outcome, false).console_lines, std::vector<std::string>{"hello"});
}

TEST(ScriptsLogic, EffectsBecomeLinesActionsAndOneNotice) {
  using namespace script_action;
  struct Case {
    const char* name;
    // The rows fill this by position: alerts, console lines, requests, then error messages.
    engine::PendingScriptEffects effects;
    // Also filled by position: console lines, actions, then the notice. The notice has three
    // states: std::nullopt when no alert came, an empty string when the last alert was empty, and
    // text otherwise.
    ScriptEffectPlan plan;
  };
  const Case cases[] = {
      {"nothing asked", {}, {}},
      {"console lines before errors",
       {{}, {"one", "two"}, {}, {"bad"}},
       {{"one", "two", "Error: bad"}, {}, std::nullopt}},
      {"only the last alert is the notice", {{"a", "b", "c"}, {}, {}, {}}, {{}, {}, std::string("c")}},
      {"an empty last alert clears the notice", {{"a", ""}, {}, {}, {}}, {{}, {}, std::string()}},
      {"requests in order, unknown ones dropped",
       {{},
        {},
        {js::GoToPageRequest{4}, js::BeepRequest{}, js::PrintRequest{}, js::LaunchUrlRequest{"https://example.org/"},
         js::SetFocusRequest{"x"}, js::SaveRequest{}},
        {}},
       {{}, {GoToPage{4}, Print{}, OpenAddress{"https://example.org/"}, SaveAs{}}, std::nullopt}},
      {"the second submission names its address",
       {{}, {}, {js::SubmitFormRequest{"https://a.test/"}, js::SubmitFormRequest{"https://b.test/"}}, {}},
       {{}, {Notice{submit_notice("https://a.test/")}, Notice{submit_notice("https://b.test/")}}, std::nullopt}},
      {"a submission's notice comes in its turn, before a later address's",
       {{}, {}, {js::SubmitFormRequest{"https://a.test/"}, js::LaunchUrlRequest{"https://b.test/"}}, {}},
       {{}, {Notice{submit_notice("https://a.test/")}, OpenAddress{"https://b.test/"}}, std::nullopt}},
      {"an alert wins over a submission",
       {{"done"}, {}, {js::SubmitFormRequest{"https://a.test/"}}, {}},
       {{}, {Notice{submit_notice("https://a.test/")}}, std::string("done")}},
  };
  for (const Case& c : cases) EXPECT_EQ(plan_script_effects(c.effects), c.plan) << c.name;
  // The table builds its expected notices with submit_notice itself and would pass with any
  // wording, so the exact text is pinned here.
  EXPECT_EQ(submit_notice("https://b.test/"),
            "The form asks to be submitted to https://b.test/; Vellumor doesn't send form data. Save the document to "
            "keep your entries.");
}

TEST(ScriptsLogic, TheScriptsDialogSavesUnderTheTrimmedNameAndDeletesOnlyListedNames) {
  // Gives std::nullopt both for no edit and for an edit of another kind, so one ASSERT_TRUE covers
  // both. It returns a copy because the pointer from get_if leads into the argument, often a
  // temporary that is gone after the call.
  const auto set_of = [](const std::optional<engine::EditOperation>& edit) -> std::optional<Set> {
    if (!edit) return std::nullopt;
    const auto* set = edit->get_if<Set>();
    return set != nullptr ? std::optional(*set) : std::nullopt;
  };
  const auto saved = set_of(save_document_script("  Init \t", "var x = 1;\n"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->name, "Init");
  EXPECT_EQ(saved->script, "var x = 1;\n") << "the source is kept as typed";
  EXPECT_EQ(set_of(save_document_script("Init", ""))->script, "") << "an empty script is still a script";
  EXPECT_FALSE(save_document_script(" \n ", "x"));

  const std::vector<forms::DocumentScript> listed = {{"Init", "a"}, {"Other", "b"}};
  // The typed name is trimmed before it is looked up, so " Init " finds "Init", and the edit
  // carries the trimmed form.
  const auto deleted = set_of(delete_document_script(" Init ", listed));
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->name, "Init");
  // An absent script is what makes the edit a deletion; an empty string, as saved above, keeps a
  // script with no text.
  EXPECT_EQ(deleted->script, std::nullopt);
  EXPECT_FALSE(delete_document_script("init", listed)) << "names match exactly";
  EXPECT_FALSE(delete_document_script("Missing", listed));
  EXPECT_FALSE(delete_document_script("", listed));
  EXPECT_FALSE(delete_document_script("Init", {}));
}

TEST(CustomStampRules, APickedFileProposesItsNameAndTheNewestCategory) {
  struct Case {
    const char* file;
    const char* name;
  };
  // Only the part from the last dot on is dropped, so "seal.final.png" keeps its first dot. ".png"
  // proposes an empty name, unlike std::filesystem's stem(), which would keep ".png" whole.
  for (const Case& c : {Case{"seal.final.png", "seal.final"}, Case{"README", "README"}, Case{".png", ""},
                        Case{"Logo.pdf", "Logo"}, Case{"", ""}})
    EXPECT_EQ(proposed_stamp_name(c.file), c.name) << c.file;

  // Three bytes that form no real PNG are accepted below: this step does not look at the contents.
  const base::SharedBytes bytes(std::vector<std::uint8_t>{1, 2, 3});
  // With no stamps to take a category from, the fixed default is proposed.
  auto first = begin_pending_stamp("seal.png", bytes, {});
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->category, "My stamps");
  EXPECT_EQ(first->name, "seal");
  EXPECT_EQ(first->file, "seal.png");
  EXPECT_TRUE(first->data.same_block(bytes)) << "the bytes are shared, not copied";

  // Newest means last in the list, so "B" is proposed and not "A".
  const std::vector<ui::CustomStamp> stamps = {{"A", "x", "x.png", 0, {}}, {"B", "y", "y.png", 0, {}}};
  EXPECT_EQ(begin_pending_stamp("z.png", bytes, stamps)->category, "B") << "the newest entry's category";
}

TEST(CustomStampRules, AFileOfMoreThanFourMebibytesIsRefused) {
  // The limit itself is allowed. The two sizes differ by one byte, so a comparison that is off by
  // one fails one of the checks.
  const base::SharedBytes largest(std::vector<std::uint8_t>(kMaxCustomStampBytes, 0));
  EXPECT_TRUE(begin_pending_stamp("big.pdf", largest, {}));
  const base::SharedBytes over(std::vector<std::uint8_t>(kMaxCustomStampBytes + 1, 0));
  const auto refused = begin_pending_stamp("big.pdf", over, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "big.pdf is too large for a stamp (at most 4 MB)");
}

TEST(CustomStampRules, OkNeedsRealTextAndStoresItTrimmed) {
  struct Case {
    const char* category;
    const char* name;
    bool ready;
  };
  // Both fields are trimmed before the test for emptiness, so a no-break space and a tab count as
  // blank while " W " passes.
  for (const Case& c : {Case{"Work", "Seal", true}, Case{"  ", "Seal", false}, Case{"Work", "\u00a0\t", false},
                        Case{"", "", false}, Case{" W ", " S ", true}})
    EXPECT_EQ(custom_stamp_ready(c.category, c.name), c.ready) << '"' << c.category << "\" / \"" << c.name << '"';

  // The pending stamp keeps the text as typed; trimming happens only when the stamp is made from
  // it.
  const PendingCustomStamp pending{"seal.png", "  Work ", " Seal\n", base::SharedBytes(std::vector<std::uint8_t>{9})};
  const ui::CustomStamp stamp = stamp_from_pending(pending);
  EXPECT_EQ(stamp.category, "Work");
  EXPECT_EQ(stamp.name, "Seal");
  EXPECT_EQ(stamp.file, "seal.png");
  EXPECT_EQ(stamp.page, 0u);
  EXPECT_TRUE(stamp.data.same_block(pending.data));
}

TEST(CustomStampRules, CategoriesAreSortedByBytesOnceEach) {
  // Only the category varies between these stamps; the other values are fillers.
  const auto of = [](std::vector<const char*> names) {
    std::vector<ui::CustomStamp> stamps;
    for (const char* name : names) stamps.push_back({name, "n", "f", 0, {}});
    return custom_stamp_categories(stamps);
  };
  EXPECT_EQ(of({"b", "a", "b"}), (std::vector<std::string>{"a", "b"}));
  // Bytes are compared without folding case: 'W' is 0x57 and 'w' is 0x77, so the two stay separate
  // categories in that order.
  EXPECT_EQ(of({"work", "Work"}), (std::vector<std::string>{"Work", "work"})) << "upper case sorts first";
  EXPECT_TRUE(of({}).empty());
}

TEST(CustomStampRules, ToolIdsNameAnExistingStamp) {
  EXPECT_EQ(custom_stamp_tool_id(0), "custom-stamp-0");
  EXPECT_EQ(custom_stamp_tool_id(12), "custom-stamp-12");
  // The second argument is the number of stamps, so with 3 the valid indexes are 0 to 2.
  EXPECT_EQ(parse_custom_stamp_tool_id("custom-stamp-2", 3), 2u);
  // In turn: the first index past the end, no digits, a sign, trailing text, another tool's id,
  // and a number too big for 64 bits, which must be refused and not wrap round to a valid index.
  for (const char* bad : {"custom-stamp-3", "custom-stamp-", "custom-stamp--1", "custom-stamp-1x", "stamp-approved",
                          "custom-stamp-99999999999999999999999"})
    EXPECT_EQ(parse_custom_stamp_tool_id(bad, 3), std::nullopt) << bad;
}

}  // namespace
}  // namespace quirelet::gui
