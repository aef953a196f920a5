// form_set_props: what it checks before the field editor sees the change.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "quirelet/automation/dispatcher.hpp"

namespace quirelet::automation {
namespace {

// Sends form_set_props calls and looks at the refusal text, then at the document. The helper
// returns the error message, or the word "accepted" when the call goes through, so a call that
// should have failed shows up as a plain string mismatch. The first two tests pin messages and the
// order of the checks, using a ready-made form and a small PDF built by hand. The last one checks
// that a refusal leaves the session unmodified.
std::string call_error(ToolSession& session, std::string_view args) {
  ToolResult result = dispatch_tool(session, "form_set_props", Json::parse(args));
  if (result) return "accepted";
  return result.error().text();
}

// One session serves all rows, which works because none of them may be accepted; a row that
// succeeded would change the form that later rows use.
TEST(FieldPropertiesTool, RefusesWithTheMessagesInArgumentOrder) {
  ToolSession session;
  fixtures::open_in(session, fixtures::form_document());
  // Field names are case-sensitive, so "name" doesn't find "Name". The row with a valid rect and a
  // name of 5 expects the message about name, which shows that the rect passed first. Negative and
  // fractional lengths get different messages: -1 is an integer out of range, 2.5 isn't an
  // integer. In the last rows null members count as absent and an empty flags object asks for
  // nothing, so both end in "nothing to change".
  const std::pair<const char*, const char*> cases[] = {
      {R"({"doc": 1, "field": 3, "tooltip": "x"})", "field must be a string"},
      {R"({"doc": 9, "field": "Name", "tooltip": "x"})", "no open document with id 9 (see doc_list)"},
      {R"({"doc": 1, "field": "name", "tooltip": "x"})", R"(there is no field named "name" (see form_fields))"},
      {R"({"doc": 1, "field": "Name", "rect": [1, 2, 3]})", "rect must be 4 numbers"},
      {R"({"doc": 1, "field": "Name", "rect": "1 2 3 4"})", "rect must be 4 numbers"},
      {R"({"doc": 1, "field": "Loose", "rect": [1, 2, 3, 4], "tooltip": "x"})", "Loose is not on a page"},
      {R"({"doc": 1, "field": "Name", "rect": [1, 2, 3, 4], "name": 5})", "name must be a string"},
      {R"({"doc": 1, "field": "Name", "tooltip": 1})", "tooltip must be a string"},
      {R"({"doc": 1, "field": "Name", "read_only": "yes"})", "read_only must be true or false"},
      {R"({"doc": 1, "field": "Name", "multiline": 1})", "multiline must be true or false"},
      {R"({"doc": 1, "field": "Name", "max_length": -1})", "max_length must be 0 (no limit) or more"},
      {R"({"doc": 1, "field": "Name", "max_length": 2.5})", "max_length must be an integer"},
      {R"({"doc": 1, "field": "Name", "options": ["a", 1]})", "options must be an array of strings"},
      {R"({"doc": 1, "field": "Name", "font_size": "9"})", "font_size must be a number"},
      {R"({"doc": 1, "field": "Name", "appearance": []})", "appearance must be an object"},
      {R"({"doc": 1, "field": "Name", "format": "number"})",
       R"(format must be an object such as {"type": "number", "decimals": 2}, or "none")"},
      {R"({"doc": 1, "field": "Name", "validate": {"min": "0"}})", "validate needs min, max or both"},
      {R"({"doc": 1, "field": "Name", "calculate": {"op": "sum"}})", "calculate needs fields"},
      {R"({"doc": 1, "field": "Name", "align": "Center"})", R"(unknown alignment "Center" (left, center, right))"},
      {R"({"doc": 1, "field": "Name", "default": false})", "default must be a string"},
      {R"({"doc": 1, "field": "Name", "locked": 0})", "locked must be true or false"},
      {R"({"doc": 1, "field": "Name", "flags": ["comb"]})", "flags must be an object of booleans"},
      {R"({"doc": 1, "field": "Name", "flags": {"comb": 1}})", "flags.comb must be true or false"},
      {R"({"doc": 1, "field": "Name", "flags": {"bold": true}})", R"(unknown flag "bold")"},
      {R"({"doc": 1, "field": "Name", "rotation": 45})", "rotation must be 0, 90, 180 or 270, not 45"},
      {R"({"doc": 1, "field": "Name", "check_style": "stars"})",
       R"(unknown check style "stars" (check, circle, cross, diamond, square, star))"},
      {R"({"doc": 1, "field": "Name"})", "nothing to change"},
      {R"({"doc": 1, "field": "Name", "flags": {}})", "nothing to change"},
      {R"({"doc": 1, "field": "Name", "tooltip": null, "rect": null, "appearance": null, "flags": null})",
       "nothing to change"},
  };
  for (const auto& [args, expected] : cases) EXPECT_EQ(call_error(session, args), expected) << args;
}

TEST(FieldPropertiesTool, AFieldWithoutWidgetHasNoAppearance) {
  ToolSession session;
  // Objects are numbered in the order they are added, and the references in the text rely on it: 1
  // is the catalog, 2 the page tree, 3 the page and 4 the field. Adding an object in between would
  // break them.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  // The field has an empty Kids array and no widget entries of its own, and the page lists no
  // annotations, so it exists in the form without being placed anywhere.
  pdf.add("<< /FT /Tx /T (Bare) /Kids [] >>");
  fixtures::open_in(session, pdf.build("/Root 1 0 R"));
  // Even an empty appearance object, which sets nothing, needs a widget to apply to.
  EXPECT_EQ(call_error(session, R"({"doc": 1, "field": "Bare", "appearance": {}})"), "this field has no widget");
  // This rect is also malformed, with five members and one of them text. The answer is still about
  // the page, so the field's placement is checked before the numbers are.
  EXPECT_EQ(call_error(session, R"({"doc": 1, "field": "Bare", "rect": [1, "x", 2, 3, 4]})"), "Bare is not on a page");
}

// A change the field editor refuses comes back as its message and leaves the document as it was.
TEST(FieldPropertiesTool, ARefusedChangeLeavesTheDocumentAlone) {
  ToolSession session;
  fixtures::open_in(session, fixtures::form_document());
  // Several properties travel in one call, so a change applied in part before the refusal would be
  // caught by the checks below. The exact message is left open; any answer but "accepted" will do.
  const std::string refused =
      call_error(session, R"({"doc": 1, "field": "Name", "appearance": {}, "align": "centre", "check_style": "STAR",
                   "rect": [100, 100, 50, 50], "default": "", "flags": {"scroll": true}})");
  EXPECT_NE(refused, "accepted");
  const engine::DocumentSession& document = session.engine.sessions.front();
  // The flag and the undo list are checked separately, because either one could change without the
  // other.
  EXPECT_FALSE(document.modified);
  EXPECT_TRUE(document.undo.empty());
}

}  // namespace
}  // namespace quirelet::automation
