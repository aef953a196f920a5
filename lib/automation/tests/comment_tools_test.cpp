// The comment tools through the dispatcher on real documents: every comment type added, saved,
// checked by qpdf, reopened and listed back the same; review and editing as single undo steps;
// the listing's review state; and the tools' argument errors.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "../src/tools/handlers.hpp"
#include "fixtures.hpp"
#include "quirelet/annot/summaries.hpp"
#include "quirelet/automation/dispatcher.hpp"
#include "quirelet/automation/records/comment_records.hpp"
#include "quirelet/testing/qpdf.hpp"

namespace quirelet::automation {
namespace {

// Reduces a tool's result to its first item, which must be JSON (std::get throws for another
// kind), and passes a refusal on unchanged for tests that expect one.
std::expected<Json, ToolError> call(ToolSession& session, std::string_view tool, Json args) {
  auto result = dispatch_tool(session, tool, std::move(args));
  if (!result) return std::unexpected(result.error());
  return std::get<Json>(result->front());
}

// The arguments are copied into the call, not moved, because the failure message prints them
// afterwards. A refusal fails the test without stopping it and gives a null Json.
Json call_ok(ToolSession& session, std::string_view tool, Json args) {
  auto result = call(session, tool, args);
  EXPECT_TRUE(result.has_value()) << tool << " " << args.dump() << ": " << (result ? "" : result.error().text());
  return result ? *result : Json();
}

// Gives the comments array for all pages, without the count that the tool returns beside it.
Json listed(ToolSession& session, std::uint64_t doc) {
  return call_ok(session, "comment_list", Json{{"doc", doc}})["comments"];
}

// The name is at once the type argument of comment_add, part of the expected contents and the
// suffix of the test's name. The type field is the PDF subtype the listing should show, which
// often differs: an arrow is a Line, a cloud a Polygon.
struct AddCase {
  std::string name;
  Json args;
  std::string type;
};

class CommentAddTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(CommentAddTest, SavedAndReopenedCommentListsTheSame) {
  // The case's name is part of the folder's name, which keeps the cases from sharing one.
  const fixtures::ScratchFolder folder("comment-add-" + GetParam().name);
  folder.write("notes.txt", "attached notes");
  ToolSession session;
  const std::uint64_t doc = fixtures::open_in(session, fixtures::letter_pages(1));
  // The arguments common to all cases are filled in here, so the table below holds only what is
  // particular to each type.
  Json args = GetParam().args;
  args["doc"] = doc;
  args["page"] = 1;
  args["type"] = GetParam().name;
  args["contents"] = "contents of " + GetParam().name;
  // The path is known only once the scratch folder exists, so it cannot stand in the table.
  if (GetParam().name == "attachment") args["path"] = (folder.path() / "notes.txt").string();
  const Json added = call_ok(session, "comment_add", args);
  ASSERT_TRUE(added.contains("comment"));
  EXPECT_EQ(added["comment"]["page"], 1);
  // Adding is one undo step for every type, including replace, which puts two annotations on the
  // page.
  EXPECT_EQ(session.engine.find(doc)->undo.size(), 1U);
  const Json before = listed(session, doc);
  // A replacement also lists as a single comment, although it consists of a strike-out and a
  // caret.
  ASSERT_EQ(before.size(), 1U) << before.dump();
  EXPECT_EQ(before[0]["type"], GetParam().type);
  EXPECT_EQ(before[0]["author"], "Vellumor");
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with "D:".
  EXPECT_EQ(before[0]["modified"].get<std::string>().rfind("D:", 0), 0U) << "the stored PDF date";
  // The replacement text belongs to the caret, while the listed comment is the strike-out, and the
  // tool returns no id or index for this type. None of the three comparisons would hold for it.
  if (GetParam().name != "replace") {
    EXPECT_EQ(before[0]["contents"], "contents of " + GetParam().name);
    EXPECT_EQ(added["comment"]["id"], before[0]["id"]);
    EXPECT_EQ(added["comment"]["index"], before[0]["index"]);
  }

  const auto saved = session.engine.document_bytes(doc);
  ASSERT_TRUE(saved.has_value());
  const std::vector<std::uint8_t> file(saved->data(), saved->data() + saved->size());
  if (testing::qpdf_available()) {
    const testing::QpdfRun check = testing::run_qpdf("--check", file, testing::QpdfOutput::None);
    EXPECT_EQ(check.exit_code, 0) << check.messages;
  }
  // A fresh session knows only what is in the saved bytes, so anything kept in memory alone would
  // show up as a difference.
  ToolSession reopened;
  const std::uint64_t again = fixtures::open_in(reopened, std::string(file.begin(), file.end()));
  const Json after = listed(reopened, again);
  ASSERT_EQ(after.size(), before.size());
  // The whole record is compared, so id, date, colour and rectangle must survive saving as well as
  // the contents.
  EXPECT_EQ(after[0], before[0]);
}

// A list holding one quad of four corners, (72, 80), (200, 80), (72, 95) and (200, 95): an area
// 128 wide and 15 high in the tools' coordinates, where y grows downwards.
const Json kQuads = Json::array({Json::array({72, 80, 200, 80, 72, 95, 200, 95})});

// The last argument names each test after its case. GoogleTest needs these names to be unique and
// made of letters, digits and underscores, so a new case must keep to that.
INSTANTIATE_TEST_SUITE_P(
    EveryType, CommentAddTest,
    ::testing::Values(
        AddCase{"note", Json{{"at", {100, 100}}, {"icon", "Help"}}, "Text"},
        AddCase{"highlight", Json{{"find", "hello"}}, "Highlight"},
        AddCase{"underline", Json{{"quads", kQuads}}, "Underline"},
        AddCase{"strikeout", Json{{"find", "world"}, {"color", "blue"}}, "StrikeOut"},
        AddCase{"squiggly", Json{{"quads", kQuads}, {"opacity", 0.5}}, "Squiggly"},
        AddCase{"replace", Json{{"find", "hello"}}, "StrikeOut"},
        AddCase{"rectangle", Json{{"rect", {100, 200, 250, 300}}, {"fill", "#CCE0FF"}, {"width", 3}}, "Square"},
        AddCase{"oval", Json{{"rect", {300, 200, 400, 260}}}, "Circle"},
        AddCase{"line", Json{{"from", {100, 400}}, {"to", {300, 420}}, {"endings", {"Circle", "Square"}}}, "Line"},
        AddCase{"arrow", Json{{"from", {100, 450}}, {"to", {300, 470}}}, "Line"},
        AddCase{"ink", Json{{"strokes", {{{100, 500}, {120, 520}, {140, 505}}, {{150, 500}, {170, 530}}}}}, "Ink"},
        AddCase{"textbox", Json{{"rect", {320, 500, 500, 560}}, {"font_size", 14}}, "FreeText"},
        AddCase{"stamp", Json{{"at", {300, 600}}, {"stamp", "Sign-Here"}}, "Stamp"},
        AddCase{"polygon", Json{{"points", {{100, 600}, {160, 620}, {120, 680}}}}, "Polygon"},
        AddCase{"cloud", Json{{"points", {{400, 600}, {500, 620}, {450, 700}}}}, "Polygon"},
        AddCase{"polyline", Json{{"points", {{100, 700}, {150, 720}, {200, 700}}}}, "PolyLine"},
        AddCase{"callout", Json{{"rect", {350, 300, 500, 350}}, {"to", {250, 380}}}, "FreeText"},
        AddCase{"caret", Json{{"at", {200, 150}}}, "Caret"},
        AddCase{"attachment", Json{{"at", {500, 100}}, {"icon", "paperclip"}}, "FileAttachment"}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return info.param.name; });

TEST(CommentAdd, MarkedTextReportsItsLinesAndStampDefaults) {
  ToolSession session;
  const std::uint64_t doc = fixtures::open_in(session, fixtures::letter_pages(1));
  // When find is given, quads is not even checked for its type: a plain string passes here, while
  // the error cases below refuse malformed quads.
  const Json marked = call_ok(
      session, "comment_add",
      Json{{"doc", doc}, {"page", 1}, {"type", "highlight"}, {"find", "l"}, {"all", true}, {"quads", "ignored"}});
  EXPECT_EQ(marked["comment"]["lines"], 3);  // "hello" and "world" hold three l's
  call_ok(session, "comment_add", Json{{"doc", doc}, {"page", 1}, {"type", "stamp"}, {"at", {300, 300}}});
  const Json comments = listed(session, doc);
  ASSERT_EQ(comments.size(), 2U);
  // The stamp is picked by its type, so the test does not depend on the order of the listing.
  const Json& stamp = comments[0]["type"] == "Stamp" ? comments[0] : comments[1];
  EXPECT_EQ(stamp["color"], "#218C21");  // the approved stamp's green
  // The at point is the centre of the stamp, so top and bottom lie equally far from 300 and add up
  // to 600 whatever the stamp's height.
  EXPECT_EQ(stamp["rect"][1].get<double>() + stamp["rect"][3].get<double>(), 600);
}

TEST(CommentAdd, OpacityAndWidthAreBroughtIntoRange) {
  ToolSession session;
  const std::uint64_t doc = fixtures::open_in(session, fixtures::letter_pages(1));
  const Json added = call_ok(session, "comment_add",
                             Json{{"doc", doc},
                                  {"page", 1},
                                  {"type", "rectangle"},
                                  {"rect", {10, 10, 90, 90}},
                                  {"opacity", 1.7},
                                  {"width", -2}});
  // The comments library counts pages and comments from 0 and the tools count from 1, hence page 0
  // and the subtraction.
  const auto properties = annot::read_comment_properties(*session.engine.find(doc)->document, 0,
                                                         added["comment"]["index"].get<std::size_t>() - 1);
  ASSERT_TRUE(properties.has_value());
  // Out-of-range numbers are clamped, not refused: 1.7 becomes 1 here, and the width of -2 becomes
  // 0 below, where a missing width counts as 0 too.
  EXPECT_EQ(properties->opacity, 1);
  EXPECT_EQ(properties->border_width.value_or(0), 0);
  // Only the width is passed, so the checks that follow show that an edit keeps the properties it
  // was not given.
  call_ok(session, "comment_edit", Json{{"doc", doc}, {"page", 1}, {"index", 1}, {"width", 4}});
  const auto widened = annot::read_comment_properties(*session.engine.find(doc)->document, 0, 0);
  ASSERT_TRUE(widened.has_value());
  EXPECT_EQ(widened->border_width, 4);
  EXPECT_EQ(widened->opacity, 1) << "opacity stays as it was";
  EXPECT_EQ(widened->color, properties->color) << "colour stays as it was";
}

// The style arguments reach the struck-out text only; the caret holding the new text keeps the
// caret's own look.
TEST(CommentAdd, ReplaceStylesTheStrikeOutAndKeepsTheCaretsLook) {
  ToolSession session;
  const std::uint64_t doc = fixtures::open_in(session, fixtures::letter_pages(1));
  const Json added = call_ok(session, "comment_add",
                             Json{{"doc", doc},
                                  {"page", 1},
                                  {"type", "replace"},
                                  {"find", "world"},
                                  {"contents", "planet"},
                                  {"color", "#00ff00"},
                                  {"opacity", 0.5},
                                  {"width", 3}});
  // The result names only page and type. Code that needs to address the two annotations afterwards
  // has to find them through the listing or by position.
  EXPECT_EQ(added["comment"], (Json{{"page", 1}, {"type", "replace"}}));
  const cos::CosDocument& document = *session.engine.find(doc)->document;
  // The strike-out is written first and the caret after it, so they are at positions 0 and 1 of
  // the page.
  const auto strike = annot::read_comment_properties(document, 0, 0);
  const auto caret = annot::read_comment_properties(document, 0, 1);
  ASSERT_TRUE(strike.has_value() && caret.has_value());
  EXPECT_EQ(strike->kind, "StrikeOut");
  // #00ff00 is stored as fractions of 255, so the green channel is 1 and the others are 0.
  EXPECT_EQ(strike->color, (std::array<double, 3>{0, 1, 0}));
  EXPECT_EQ(strike->opacity, 0.5);
  EXPECT_EQ(caret->kind, "Caret");
  EXPECT_EQ(caret->color, (std::array<double, 3>{0, 0.47, 0.84}));
  EXPECT_EQ(caret->opacity, 1);
  // A width that is not stored counts as 1, so this fails only if some other width, such as the
  // requested 3, reached the caret.
  EXPECT_EQ(caret->border_width.value_or(1), 1);
}

// The arguments leave out doc, which the test adds after opening its document. The message is
// compared in full, so rewording an error in a tool means changing its case here.
struct ErrorCase {
  std::string tool;
  Json args;
  std::string message;
};

class CommentToolErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// A document with one sticky note (page 1, index 1, id known by the test) to address.
TEST_P(CommentToolErrorTest, RefusesWithItsMessageAndChangesNothing) {
  ToolSession session;
  const std::uint64_t doc = fixtures::open_in(session, fixtures::letter_pages(2));
  // The cases that name page 1 and index 1 address this note, so they get past the lookup and fail
  // on the argument under test.
  call_ok(session, "comment_add", Json{{"doc", doc}, {"page", 1}, {"type", "note"}, {"at", {10, 10}}});
  // Counted after the note is added, so the baseline is the history with that one step in it.
  const std::size_t steps = session.engine.find(doc)->undo.size();
  Json args = GetParam().args;
  args["doc"] = doc;
  const auto result = call(session, GetParam().tool, args);
  // The dump is evaluated only when the assertion fails, which is when the result does hold a
  // value.
  ASSERT_FALSE(result.has_value()) << result->dump();
  EXPECT_EQ(result.error().text(), GetParam().message);
  EXPECT_EQ(session.engine.find(doc)->undo.size(), steps);
}

// Puts the case on page 1 unless extra names another page, since update overwrites keys that are
// already there.
Json add(Json extra) {
  Json args{{"page", 1}};
  args.update(extra);
  return args;
}

// Several cases also fix which check wins. A polygon with endings but no points is refused for the
// endings. An unknown id is refused although page and index would match the note, so there is no
// fallback to the position. Replacement text made of blanks counts as missing. Flags must be real
// booleans: 1 and "yes" are both refused. Stamp names appear in the message in their normalized,
// lower-case form.
INSTANTIATE_TEST_SUITE_P(
    Messages, CommentToolErrorTest,
    ::testing::Values(
        ErrorCase{"comment_add", add({{"type", "sketch"}}), "unknown comment type \"sketch\""},
        ErrorCase{"comment_add", add({{"type", "line"}, {"from", {1, 1}}, {"to", {9, 9}}, {"endings", {"OpenArrow"}}}),
                  "a line or polyline needs two endings, the start and the end"},
        ErrorCase{"comment_add", add({{"type", "polygon"}, {"endings", {"OpenArrow"}}}),
                  "endings apply to a line, arrow, polyline or callout"},
        ErrorCase{"comment_add",
                  add({{"type", "callout"}, {"endings", {"None", "None"}}, {"rect", {1, 1, 50, 50}}, {"to", {80, 80}}}),
                  "a callout needs one ending"},
        ErrorCase{"comment_add", add({{"type", "note"}, {"at", {1, 1}}, {"icon", "note"}}), "unknown icon \"note\""},
        ErrorCase{"comment_add",
                  add({{"type", "attachment"}, {"at", {1, 1}}, {"path", "/nonexistent/x"}, {"icon", "pin"}}),
                  "/nonexistent/x: No such file or directory"},
        ErrorCase{"comment_add", add({{"type", "note"}}), "a note needs `at`"},
        ErrorCase{"comment_add", add({{"type", "textbox"}}), "a text box needs `rect`"},
        ErrorCase{"comment_add", add({{"type", "caret"}}), "a caret (the insertion point on the baseline) needs `at`"},
        ErrorCase{"comment_add", add({{"type", "highlight"}}), "highlight needs `find` (text to mark) or `quads`"},
        ErrorCase{"comment_add", add({{"type", "underline"}, {"quads", {{1, 2, 3}}}}),
                  "quads must be arrays of 8 numbers"},
        ErrorCase{"comment_add", add({{"type", "strikeout"}, {"find", "absent words"}}),
                  "\"absent words\" was not found on page 1"},
        ErrorCase{"comment_add", add({{"type", "ink"}}), "ink needs `strokes`"},
        ErrorCase{"comment_add", add({{"type", "ink"}, {"strokes", {{{1, 2, 3}}}}}),
                  "strokes must be an array of arrays of [x, y] points"},
        ErrorCase{"comment_add", add({{"type", "cloud"}, {"points", {{1, 2}, {3}}}}),
                  "cloud needs `points`: an array of [x, y] points"},
        ErrorCase{"comment_add", add({{"type", "stamp"}, {"stamp", "Received"}, {"at", {1, 1}}}),
                  "unknown stamp \"received\" (see the tool description)"},
        ErrorCase{"comment_add", add({{"type", "stamp"}, {"stamp", "Draft"}, {"dynamic", true}, {"at", {1, 1}}}),
                  "unknown stamp \"draft\" (see the tool description)"},
        ErrorCase{"comment_add", add({{"type", "replace"}, {"find", "hello"}, {"contents", "   "}}),
                  "replace needs `contents`: the replacement text"},
        ErrorCase{"comment_add", add({{"type", "oval"}, {"rect", {1, 1, 9, 9}}, {"color", "teal"}}),
                  "teal is not a colour (use #RRGGBB or a name)"},
        ErrorCase{"comment_edit", Json{{"page", 1}, {"index", 1}},
                  "nothing to change: pass contents, color, opacity, width, rect or move"},
        ErrorCase{"comment_edit", Json{{"page", 1}}, "pass the comment's id, or page and index"},
        ErrorCase{"comment_edit", Json{{"id", "missing\"id"}, {"page", 1}, {"index", 1}},
                  "no comment with id \"missing\\\"id\" (see comment_list)"},
        ErrorCase{"comment_edit", Json{{"page", 2}, {"index", 4}, {"contents", "x"}},
                  "there is no comment 4 on page 2 (see comment_list)"},
        ErrorCase{"comment_edit", Json{{"page", 1}, {"index", 1}, {"contents", 3}}, "contents must be a string"},
        ErrorCase{"comment_edit", Json{{"page", 1}, {"index", 1}, {"opacity", "half"}}, "opacity must be a number"},
        ErrorCase{"comment_edit", Json{{"page", 1}, {"index", 1}, {"color", 7}}, "color must be a string"},
        ErrorCase{"comment_set_status", Json{{"page", 1}, {"index", 1}, {"status", "approved"}},
                  "unknown status \"approved\""},
        ErrorCase{"comment_mark", Json{{"page", 1}, {"index", 1}, {"marked", "yes"}}, "marked must be true or false"},
        ErrorCase{"comment_lock", Json{{"page", 1}, {"index", 1}, {"locked", 1}}, "locked must be true or false"},
        ErrorCase{"comment_reply", Json{{"page", 1}, {"index", 1}, {"text", "hi"}, {"author", 5}},
                  "author must be a string"},
        ErrorCase{"comments_hide", Json{{"hidden", "no"}}, "hidden must be true or false"},
        ErrorCase{"comment_list", Json{{"page", "one"}}, "page must be an integer"},
        ErrorCase{"stamp_custom", Json{{"page", 1}, {"path", "/nonexistent/s.png"}, {"at", {1, 1}}},
                  "/nonexistent/s.png: No such file or directory"}));

TEST(StampCustom, ReadsItsArgumentsBeforeTheEngineMakesTheStamp) {
  const fixtures::ScratchFolder folder("stamp-custom");
  folder.write("scan.v2.pdf", fixtures::letter_pages(1));
  ToolSession session;
  const std::uint64_t doc = fixtures::open_in(session, fixtures::letter_pages(1));
  const Json base{{"doc", doc}, {"page", 1}, {"path", (folder.path() / "scan.v2.pdf").string()}};
  // The handler is called directly, without dispatch_tool, so the message checked is the one from
  // the handler's own reading of at.
  const auto without_at = handle_stamp_custom(session, base);
  ASSERT_FALSE(without_at.has_value());
  EXPECT_EQ(without_at.error().text(), "a stamp (its centre) needs `at`");
  Json bad_page = base;
  bad_page["at"] = {10, 10};
  // With at now present, the only thing wrong is the type of file_page, so that is what the
  // message must name.
  bad_page["file_page"] = "two";
  const auto refused = dispatch_tool(session, "stamp_custom", bad_page);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "file_page must be an integer");
  bad_page["file_page"] = -2;
  // A page number below the first reads as the first page of the file.
  const auto made = dispatch_tool(session, "stamp_custom", bad_page);
  ASSERT_TRUE(made.has_value()) << made.error().text();
  // One step in total: neither of the two refused calls left anything in the history.
  EXPECT_EQ(session.engine.find(doc)->undo.size(), 1U);
  const Json stamps = listed(session, doc);
  ASSERT_EQ(stamps.size(), 1U);
  EXPECT_EQ(stamps[0]["type"], "Stamp");
  // The stamp's contents are the file's name without its folder and last extension, so
  // "scan.v2.pdf" gives "scan.v2".
  EXPECT_EQ(stamps[0]["contents"], "scan.v2");
}

TEST(StampCustom, NamesTheStampAfterTheFile) {
  // Everything from the last dot on is removed, even when that dot is the first character: ".png"
  // leaves nothing. This differs from summary_document_name, which treats a leading dot as part of
  // the name.
  EXPECT_EQ(strip_last_extension("scan.v2.png"), "scan.v2");
  EXPECT_EQ(strip_last_extension(".png"), "");
  EXPECT_EQ(strip_last_extension("logo"), "logo");
}

// The engine's undo stack and the listing before and after one tool call.
struct Step {
  // Both listings are the arrays given by listed(), so step.after[0] is the first comment after
  // the change.
  Json before;
  Json after;
  // The name of the history entry the change made, read before the step is undone.
  std::string label;
};

// Writes the document out as a string so that two states can be compared with ==. A failed write
// is recorded as a test failure and gives an empty string.
std::string saved_bytes(ToolSession& session, std::uint64_t doc) {
  const auto bytes = session.engine.document_bytes(doc);
  EXPECT_TRUE(bytes.has_value());
  return bytes ? std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : std::string();
}

// One change through `change`, then undone: one history step, and after the undo the document
// writes out byte for byte as before and lists the same.
Step undone_step(ToolSession& session, std::uint64_t doc, std::string_view what, const std::function<void()>& change) {
  // A written file carries the time it is written; a fixed clock leaves only the edit to compare.
  session.engine.clock = [] { return std::uint64_t{1766052000}; };
  Step step{listed(session, doc), {}, {}};
  const std::string bytes_before = saved_bytes(session, doc);
  // The change must add exactly one entry to this count, so a callback that makes two edits fails
  // here.
  const std::size_t steps = session.engine.find(doc)->undo.size();
  change();
  // The session is looked up again after the change, and the reference is not used once undo has
  // run.
  const engine::DocumentSession& document = *session.engine.find(doc);
  EXPECT_EQ(document.undo.size(), steps + 1) << what;
  // The size check above does not stop the test, so an empty history must be ruled out before
  // back() is called.
  if (!document.undo.empty()) step.label = document.undo.back().label;
  step.after = listed(session, doc);
  const std::string bytes_after = saved_bytes(session, doc);
  // Without this check a call that did nothing would pass the byte comparisons that follow.
  EXPECT_NE(bytes_after, bytes_before) << what << " changed nothing";
  const auto undone = session.engine.undo(doc);
  EXPECT_TRUE(undone.has_value()) << what;
  EXPECT_EQ(listed(session, doc), step.before) << what;
  // The comparison is made inside EXPECT_TRUE so that a mismatch does not print two whole PDF
  // files.
  EXPECT_TRUE(saved_bytes(session, doc) == bytes_before) << what << " does not undo to the same bytes";
  // The redo also matters to the caller: the document is left in its changed state, so successive
  // steps in one test build on each other.
  EXPECT_TRUE(session.engine.redo(doc).has_value());
  EXPECT_TRUE(saved_bytes(session, doc) == bytes_after) << what << " does not redo to the same bytes";
  return step;
}

// Adds the document's id and uses the tool's name as the label in failure messages. The callback
// captures by reference, which works because undone_step runs it before returning.
Step one_step(ToolSession& session, std::uint64_t doc, std::string_view tool, Json args) {
  args["doc"] = doc;
  return undone_step(session, doc, tool, [&] { call_ok(session, tool, args); });
}

TEST(CommentReview, EachToolIsOneUndoStepAndShowsInTheListing) {
  ToolSession session;
  const std::uint64_t doc = fixtures::open_in(session, fixtures::letter_pages(1));
  call_ok(session, "comment_add",
          Json{{"doc", doc}, {"page", 1}, {"type", "rectangle"}, {"rect", {100, 100, 200, 150}}, {"contents", "box"}});
  // The rectangle stays the first comment on page 1 through the whole test, so this reference
  // serves every step down to its deletion.
  const Json ref{{"page", 1}, {"index", 1}};
  // Works on a copy of the reference, so the arguments of one step do not carry over to the next.
  const auto with = [&](Json extra) {
    Json args = ref;
    args.update(extra);
    return args;
  };

  // Text and position change in one call, and undone_step checks that they make one history entry,
  // not two.
  Step step = one_step(session, doc, "comment_edit", with({{"contents", "moved box"}, {"move", {10, 20}}}));
  EXPECT_EQ(step.label, "Edit comment");
  EXPECT_EQ(step.after[0]["contents"], "moved box");
  // The tolerance leaves room for rounding when the moved rectangle is stored and listed.
  EXPECT_NEAR(step.after[0]["rect"][0].get<double>(), step.before[0]["rect"][0].get<double>() + 10, 0.02);
  EXPECT_NEAR(step.after[0]["rect"][1].get<double>(), step.before[0]["rect"][1].get<double>() + 20, 0.02);

  step = one_step(session, doc, "comment_edit", with({{"color", "#00FF00"}}));
  EXPECT_EQ(step.after[0]["color"], "#00FF00");
  step = one_step(session, doc, "comment_edit", with({{"contents", ""}}));
  EXPECT_TRUE(step.after[0]["contents"].is_null() || step.after[0]["contents"] == "");
  step = one_step(session, doc, "comment_edit", with({{"rect", {50, 60, 150, 90}}}));
  EXPECT_EQ(step.after[0]["rect"], Json::array({50, 60, 150, 90}));

  step = one_step(session, doc, "comment_reply", with({{"text", "a reply"}, {"author", "Ann"}}));
  ASSERT_EQ(step.after[0]["replies"].size(), 1U);
  EXPECT_EQ(step.after[0]["replies"][0]["contents"], "a reply");
  EXPECT_EQ(step.after[0]["replies"][0]["author"], "Ann");

  step = one_step(session, doc, "comment_set_status", with({{"status", "Accepted"}}));
  EXPECT_EQ(step.after[0]["status"], "Accepted");
  // A null flag counts as not given, and the default is to set the mark. Marking is kept apart
  // from the review status, which stays Accepted below.
  step = one_step(session, doc, "comment_mark", with({{"marked", nullptr}}));
  EXPECT_EQ(step.after[0]["marked"], true);
  EXPECT_EQ(step.after[0]["status"], "Accepted");
  step = one_step(session, doc, "comment_mark", with({{"marked", false}}));
  EXPECT_EQ(step.after[0]["marked"], false);

  // No locked argument is passed, so locking is the default as well.
  step = one_step(session, doc, "comment_lock", ref);
  EXPECT_EQ(step.after[0]["locked"], true);
  // This goes through call() and not one_step(), because a refusal adds no history entry and
  // one_step demands exactly one.
  const auto refused = call(session, "comment_delete", Json{{"doc", doc}, {"page", 1}, {"index", 1}});
  EXPECT_FALSE(refused.has_value()) << "a locked comment is not deleted";
  // The lock has to come off before the last step, or the deletion would be refused again.
  step = one_step(session, doc, "comment_lock", with({{"locked", false}}));
  EXPECT_EQ(step.after[0]["locked"], false);

  step = one_step(session, doc, "comment_delete", ref);
  // The comment had a reply, a status and a mark by now; the empty array shows that none of them
  // is left behind as an entry of its own.
  EXPECT_EQ(step.after, Json::array());
}

// No tool erases ink (the window's eraser does), so the engine's operation is applied directly.
TEST(CommentReview, ErasingInkIsOneStepThatUndoesToTheSameBytes) {
  ToolSession session;
  const std::uint64_t doc = fixtures::open_in(session, fixtures::letter_pages(1));
  // A level stroke of three points at y 100, which is 792 - 100 = 692 in PDF space, the height
  // used for the erasing point below.
  call_ok(session, "comment_add",
          Json{{"doc", doc}, {"page", 1}, {"type", "ink"}, {"strokes", {{{100, 100}, {200, 100}, {300, 100}}}}});
  const Step step = undone_step(session, doc, "erase ink", [&] {
    // The stroke's right end, in PDF space (y up on the Letter page).
    const engine::EditOperation erase = engine::EditOperation::EraseInk{{{300, 692}}, 0, 0, 6};
    // The edit goes through the session and not straight to the document, so it is recorded in the
    // history that undone_step checks.
    const auto erased = engine::apply_session_edit(session.engine, doc, erase);
    EXPECT_TRUE(erased.has_value()) << (erased ? "" : erased.error().describe());
  });
  EXPECT_EQ(step.label, "Erase");
  ASSERT_EQ(step.after.size(), 1U) << step.after.dump();
  // Index 2 is the right edge. The stroke ended at x 300 where it was erased, so the edge must
  // move left by more than 4 units.
  EXPECT_LT(step.after[0]["rect"][2].get<double>(), step.before[0]["rect"][2].get<double>() - 4)
      << "the erased end no longer counts in the extent";
}

TEST(CommentReview, AddressesByIdBeforePosition) {
  ToolSession session;
  const std::uint64_t doc = fixtures::open_in(session, fixtures::letter_pages(1));
  const Json first =
      call_ok(session, "comment_add", Json{{"doc", doc}, {"page", 1}, {"type", "oval"}, {"rect", {10, 10, 60, 60}}});
  call_ok(session, "comment_add", Json{{"doc", doc}, {"page", 1}, {"type", "oval"}, {"rect", {100, 100, 160, 160}}});
  const std::string id = first["comment"]["id"];
  // Page 0 and index -3 could not address a comment, yet the call succeeds: once an id is given,
  // the position is not used.
  call_ok(session, "comment_edit", Json{{"doc", doc}, {"id", id}, {"page", 0}, {"index", -3}, {"contents", "by id"}});
  for (const Json& comment : listed(session, doc)) {
    // Compares two truth values, so it fails both when the addressed comment kept its old contents
    // and when the other one was changed.
    EXPECT_EQ(comment["contents"] == "by id", comment["id"] == id) << comment.dump();
  }
}

TEST(CommentReview, MoveOnARotatedPageFollowsTheDisplay) {
  quirelet::testing::PdfBuilder pdf;
  // Objects are numbered in the order they are added, from 1, and the references 2 0 R and 3 0 R
  // depend on that order.
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 >>");
  ToolSession session;
  const std::uint64_t doc = fixtures::open_in(session, pdf.build("/Root 1 0 R"));
  call_ok(session, "comment_add", Json{{"doc", doc}, {"page", 1}, {"type", "oval"}, {"rect", {100, 100, 200, 150}}});
  // Copied by value, since the edit that follows changes the document these annotations are read
  // from. This rectangle is in the page's own unrotated space, unlike the one in the listing.
  const render::Rect4 before = session.engine.find(doc)->inspection.annotations.at(0).rect;
  call_ok(session, "comment_edit", Json{{"doc", doc}, {"page", 1}, {"index", 1}, {"move", {10, 0}}});
  const render::Rect4 after = session.engine.find(doc)->inspection.annotations.at(0).rect;
  EXPECT_NEAR(after[0], before[0], 0.01);
  // The page is shown turned a quarter clockwise, so its upward direction points right on the
  // display. Moving by 10 to the right therefore adds 10 to y and leaves x alone.
  EXPECT_NEAR(after[1], before[1] + 10, 0.01);
}

TEST(CommentsHide, ReportsTheFlagEachTime) {
  ToolSession session;
  const std::uint64_t doc = fixtures::open_in(session, fixtures::letter_pages(1));
  // Passing true twice shows that the argument sets the state and does not toggle it.
  for (const bool hidden : {true, true, false}) {
    EXPECT_EQ(call_ok(session, "comments_hide", Json{{"doc", doc}, {"hidden", hidden}}), (Json{{"hidden", hidden}}));
  }
  // Hiding comments is not an edit of the document, so it cannot be undone and leaves no history
  // entry.
  EXPECT_TRUE(session.engine.find(doc)->undo.empty());
}

TEST(CommentList, FiltersByPageAndHasNoCommentsOnAnEmptyDocument) {
  ToolSession session;
  const std::uint64_t doc = fixtures::open_in(session, fixtures::letter_pages(2));
  EXPECT_EQ(call_ok(session, "comment_list", Json{{"doc", doc}}), (Json{{"comments", Json::array()}, {"count", 0}}));
  call_ok(session, "comment_add", Json{{"doc", doc}, {"page", 2}, {"type", "caret"}, {"at", {100, 100}}});
  // Page 0 does not exist, but the page is only a filter here: it matches nothing and gives a
  // count of 0, not an error.
  EXPECT_EQ(call_ok(session, "comment_list", Json{{"doc", doc}, {"page", 0}})["count"], 0);
  EXPECT_EQ(call_ok(session, "comment_list", Json{{"doc", doc}, {"page", 2}})["count"], 1);
}

}  // namespace
}  // namespace quirelet::automation

namespace quirelet::automation {
namespace {

TEST(StandardStamps, NamesMatchWithoutCaseSpacesOrHyphensAndByDynamicFlag) {
  struct Case {
    std::string name;
    bool dynamic;
    std::optional<std::uint8_t> code;
  };
  // The dynamic flag is part of the match: approved is code 0 without it and 17 with it. A name
  // that exists only on the other side finds nothing, as with received when not dynamic and draft
  // when dynamic. Underscores are ignored as well as hyphens and spaces, so both spellings of the
  // public release stamp give 6.
  for (const Case& c : {Case{"Sign-Here", false, 15}, Case{"received", false, std::nullopt}, Case{"Received", true, 19},
                        Case{"approved", false, 0}, Case{"approved", true, 17}, Case{"draft", true, std::nullopt},
                        Case{"for_public_release", false, 6}, Case{"For-Public release", false, 6}}) {
    // The name must be normalized before the lookup; the search itself is not given the raw
    // spelling.
    const auto kind = find_comment_stamp(comment_stamp_search_order(), normalize_stamp_name(c.name), c.dynamic);
    // The transform runs only on a match, so a failed lookup stays empty and compares equal to
    // nullopt. The codes follow from index(), so reordering the stamp kinds would change them.
    EXPECT_EQ(kind.transform([](const CommentStamp& k) { return static_cast<std::uint8_t>(k.index()); }), c.code)
        << c.name << " " << c.dynamic;
  }
}

}  // namespace
}  // namespace quirelet::automation
