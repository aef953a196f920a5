// The options that set the window's state, through ui.set and on the real program's command
// line: each option's effect as the state report shows it, each refusal's text, the tool last
// chosen per comment-tool group, and start-up options applied after the named documents open.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "quirelet/testing/testing.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Ten pages and one layer named Background.
std::string ten_pages_with_a_layer() {
  // The references in the strings count on objects being numbered in the order they are added:
  // catalog 1, page tree 2, layer 3, pages 4 to 13. Adding an object before the pages means
  // shifting the numbers by hand.
  testing::PdfBuilder pdf;
  // The layer has to be listed among the document's optional content groups to count as one. No
  // state is given for it, so it starts out visible by the PDF default, and turning it off is a
  // real change.
  pdf.add("<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [3 0 R] /D << /Order [3 0 R] >> >> >>");
  std::string kids;
  // Gives "4 0 R 5 0 R" and so on up to "13 0 R", which must agree with the Count of 10 below.
  for (int i = 0; i < 10; ++i) kids += std::to_string(4 + i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count 10 >>");
  pdf.add("<< /Type /OCG /Name (Background) >>");
  for (int i = 0; i < 10; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
  return pdf.build("/Root 1 0 R");
}

// One option to set, with the answer and the state it must lead to. The error is matched as a part
// of the reported text, so it need not hold the whole message.
struct OptionCase {
  std::string key;
  std::string value;
  // The error text, or empty when the option is accepted.
  std::string error;
  // What the state shows afterwards (accepted and refused options alike).
  std::function<bool(const json&)> shows;
};

class WindowOptions : public WindowSession {
 protected:
  // The stream is a temporary that closes at the end of its statement, so the file is complete
  // before its path is handed out. Binary mode keeps the bytes as built, since a PDF finds its
  // objects by byte offset. The combine test further down expects the name ten.pdf.
  fs::path write_document() {
    const fs::path file = scratch_.path() / "ten.pdf";
    std::ofstream(file, std::ios::binary) << ten_pages_with_a_layer();
    return file;
  }

  // Sets one option, compares the answer with the case, then reads the state afresh. The state is
  // checked after a refusal too, which catches an option that reports an error but has already
  // changed something.
  void check(const OptionCase& c) {
    // As a JSON string, so that a value such as " 2" reaches the window as typed.
    const CliAnswer answer = ui({"set", "key=" + c.key, "value=" + json(c.value).dump()});
    // Written like the command-line form, such as "--page 999", so a failure names the table row
    // it came from.
    const std::string what = "--" + c.key + " " + c.value;
    if (c.error.empty()) {
      EXPECT_EQ(answer.exit_code, 0) << what << ": " << answer.error;
    } else {
      EXPECT_NE(answer.exit_code, 0) << what;
      // The second half prints the error received, which tells a wrong reason from a missing one.
      EXPECT_NE(answer.error.find(c.error), std::string::npos) << what << ": " << answer.error;
    }
    const json state = ok({"state"});
    // The report can be long, so a failure prints only its first 4000 characters.
    EXPECT_TRUE(c.shows(state)) << what << ": " << state.dump().substr(0, 4000);
  }
};

// Builds a check for one page number, counted from 1 as in the option itself.
const auto page_is = [](int page) { return [page](const json& s) { return s["active"]["page"] == page; }; };
// Keeps the pointer and not a copy of the text, so it must be given a string that outlives the
// check, such as the literals used below.
const auto tool_is = [](const char* tool) { return [tool](const json& s) { return s["active"]["tool"] == tool; }; };
// For rows where only the answer matters and the state is left unchecked.
const auto anything = [](const json&) { return true; };

// All rows run in one window and in order, so each starts from the state the rows before it left.
// Moving or removing a row can break later ones: cover is refused until the layout row has set
// two-up, and the rows after home count on no document being in front.
TEST_F(WindowOptions, EachOptionSetsItsStateOrSaysWhyNot) {
  start_window();
  const fs::path file = write_document();
  ok({"open", "path=" + file.string()});
  state_with_page();
  // Some values are brought into range and others refused. Page 999 of ten becomes 10 and page 0
  // becomes 1, while rotate 450 becomes 90, one full turn less, but -90 is refused and not read as
  // 270. A refused row mostly repeats the state of the last accepted one: " 2" leaves the page at
  // 3, set by "+3". An unknown mode falls back to all, whereas an unknown default-mode is an
  // error.
  const OptionCase cases[] = {
      {"page", "999", "", page_is(10)},
      {"page", "0", "", page_is(1)},
      {"page", "+3", "", page_is(3)},
      {"page", " 2", "invalid digit found in string", page_is(3)},
      {"page", "", "cannot parse integer from empty string", page_is(3)},
      {"zoom", "150%%", "", [](const json& s) { return s["active"]["zoom_percent"] == 150; }},
      {"zoom", "abc", "invalid float literal", [](const json& s) { return s["active"]["zoom_percent"] == 150; }},
      {"zoom", "nan", "invalid float literal", [](const json& s) { return s["active"]["zoom_percent"] == 150; }},
      {"zoom", "", "cannot parse float from empty string", anything},
      {"rotate", "450", "", [](const json& s) { return s["active"]["rotation"] == 90; }},
      {"rotate", "-90", "rotate: 0, 90, 180 or 270", [](const json& s) { return s["active"]["rotation"] == 90; }},
      {"rotate", "45", "rotate: 0, 90, 180 or 270", anything},
      {"cover", "on", "switch to two-page view first to show the cover page",
       [](const json& s) { return s["active"]["cover_page"] == false; }},
      {"layout", " Two-Up ", "", [](const json& s) { return s["active"]["layout"] == "TwoUp"; }},
      {"layout", "two up", "layout must be continuous, single or two-up",
       [](const json& s) { return s["active"]["layout"] == "TwoUp"; }},
      {"cover", "on", "", [](const json& s) { return s["active"]["cover_page"] == true; }},
      {"cover", "yes", "cover must be on or off", [](const json& s) { return s["active"]["cover_page"] == true; }},
      {"cover", "off", "", [](const json& s) { return s["active"]["cover_page"] == false; }},
      {"select", "1, 3,5", "", [](const json& s) { return s["selected_pages"] == json({1, 3, 5}); }},
      {"select", "1,,2", "select: comma-separated page numbers",
       [](const json& s) { return s["selected_pages"] == json({1, 3, 5}); }},
      {"comment", "2:1", "",
       [](const json& s) {
         // The view counts the comment from 1 as the option does.
         return s["comment_tools"]["selected_comment"] == json({{"page", 2}, {"index", 0}}) &&
                s["active"]["selected_comment"] == json({{"page", 2}, {"index", 1}});
       }},
      {"comment", "2", "comment: PAGE:INDEX", anything},
      {"layer", "Background=off", "", [](const json& s) { return s["active"]["layers"][0]["visible"] == false; }},
      {"layer", "Background=yes", "", [](const json& s) { return s["active"]["layers"][0]["visible"] == true; }},
      {"layer", "Background", "expected NAME=on|off", anything},
      {"layer", "Foreground=off", "no layer named Foreground", anything},
      {"grid-zoom", "49.9", "grid-zoom must be between 50 and 300", anything},
      {"grid-zoom", "inf", "grid-zoom must be between 50 and 300", anything},
      {"grid-zoom", "x", "invalid float literal", anything},
      {"theme", "dark", "", [](const json& s) { return s["chrome"]["theme"] == "Dark"; }},
      {"theme", "Dark", "theme must be light, dark, or system",
       [](const json& s) { return s["chrome"]["theme"] == "Dark"; }},
      {"Theme", "light", "unknown option Theme", [](const json& s) { return s["chrome"]["theme"] == "Dark"; }},
      {"mode", "edit", "", [](const json& s) { return s["chrome"]["workspace_mode"] == "edit"; }},
      {"mode", "bogus", "", [](const json& s) { return s["chrome"]["workspace_mode"] == "all"; }},
      {"default-mode", "bogus", "default-mode must be all, read, edit, convert or sign", anything},
      {"default-layout", "two up", "default-layout must be continuous, single or two-up", anything},
      {"default-zoom", "7.9", "default-zoom must be fit-width, fit-page or a percentage from 8 to 6400", anything},
      {"flatten-fill-sign", "yes", "flatten-fill-sign must be true or false", anything},
      {"language", "de-DE", "language must be one of auto, en, ja, zh-hans, zh-hant, cs, pt-br, de, es, fr, ru",
       anything},
      {"tool", "redact", "", [](const json& s) { return s["chrome"]["tools_panel_tool"] == "redact"; }},
      {"tool", "nope", "unknown tool nope", [](const json& s) { return s["chrome"]["tools_panel_tool"] == "redact"; }},
      {"left", "closed", "", [](const json& s) { return s["chrome"]["tools_panel_open"] == false; }},
      {"left", "open", "", [](const json& s) { return s["chrome"]["tools_panel_open"] == true; }},
      {"panel", "bookmarks", "", [](const json& s) { return s["panels"]["side_panel"] == "Bookmarks"; }},
      {"panel", "accessibility", "", [](const json& s) { return s["panels"]["side_panel"] == "AccessibilityChecker"; }},
      {"panel", "nope", "unknown panel nope",
       [](const json& s) { return s["panels"]["side_panel"] == "AccessibilityChecker"; }},
      {"panel", "none", "", [](const json& s) { return s["panels"]["side_panel"].is_null(); }},
      {"dialog", "shortcuts", "", [](const json& s) { return s["dialog"] == "Shortcuts"; }},
      {"dialog", "fonts", "", [](const json& s) { return s["dialog"] == "Properties(Fonts)"; }},
      {"dialog", "none", "", [](const json& s) { return s["dialog"].is_null(); }},
      {"dialog", "whatever", "", [](const json& s) { return s["home_dialog"] == "about"; }},
      {"dialog", "none", "", [](const json& s) { return s["home_dialog"].is_null(); }},
      // A comment tool chosen by the option leaves the side panels as they are, as its command
      // would not.
      {"quick", "note", "",
       [](const json& s) { return s["active"]["tool"] == "comment.note" && s["panels"]["side_panel"].is_null(); }},
      {"quick", "measure-area", "", tool_is("measure.area")},
      {"quick", "measure-perimeter", "", tool_is("measure.perimeter")},
      // Every leading prefix goes; what is left must name a measuring tool.
      {"quick", "measure-measure-area", "", tool_is("measure.area")},
      {"quick", "measure-angle", "unknown tool measure-angle", tool_is("measure.area")},
      {"quick", "measure-measure-", "unknown tool measure-measure-", tool_is("measure.area")},
      {"quick", "stamp-APPROVED", "", tool_is("stamp-approved")},
      {"quick", "stamp-nope", "unknown stamp stamp-nope", tool_is("stamp-approved")},
      {"quick", "custom-stamp-x", "bad stamp custom-stamp-x", anything},
      {"quick", "custom-stamp-2", "there are 0 custom stamps", anything},
      {"quick", "field-text", "", tool_is("form.add.text")},
      {"quick", "fill-cross", "", tool_is("sign.fill.cross")},
      {"quick", "marquee-zoom", "", tool_is("marquee_zoom")},
      // Asked again, a tool stays chosen (its command alone would put it down).
      {"quick", "marquee-zoom", "", tool_is("marquee_zoom")},
      {"quick", "bogus", "unknown tool bogus", tool_is("marquee_zoom")},
      {"quick", "hand", "", tool_is("hand")},
      {"quick", "select", "", tool_is("select")},
      // The find bar opens on the query.
      {"find", "Page", "",
       [](const json& s) { return s["active"]["find_open"] == true && s["panels"]["find"]["query"] == "Page"; }},
      {"palette", "rotate", "",
       [](const json& s) { return s["palette_open"] == true && s["chrome"]["palette_query"] == "rotate"; }},
      {"home", "", "", [](const json& s) { return s["home"] == true; }},
      {"page", "2", "`page` needs an open document", anything},
      {"cover", "on", "`cover` needs an open document", anything},
      {"layer", "Background=off", "`layer` needs an open document", anything},
      // A dialog word opens its dialog also where the menus' command for it is refused.
      {"dialog", "properties", "", [](const json& s) { return s["dialog"] == "Properties(Description)"; }},
      {"dialog", "split", "", [](const json& s) { return s["dialog"] == "Split"; }},
      {"dialog", "export-text", "", [](const json& s) { return s["dialog"] == "Export(Text)"; }},
      {"dialog", "none", "", [](const json& s) { return s["dialog"].is_null(); }},
      // A tool word sets its tool also where the menus' command for it is refused.
      {"quick", "link", "", [](const json& s) { return s["home"] == true && s["quick_tool"] == "link"; }},
      {"quick", "redact", "", [](const json& s) { return s["quick_tool"] == "redact"; }},
  };
  // The checks inside are not fatal, so one failing row does not stop the rest, though rows that
  // build on it may fail as well. The first failure is the one to read.
  for (const OptionCase& c : cases) check(c);
}

// The report lists three slots, one for each group, and a slot changes only when a tool of its
// group is chosen.
TEST_F(WindowOptions, EachCommentToolGroupRemembersItsLastTool) {
  start_window();
  const fs::path file = write_document();
  ok({"open", "path=" + file.string()});
  // Asks the window again at each call, so every comparison below sees the slots as they are at
  // that moment.
  const auto groups = [&] { return ok({"state"})["comment_tools"]["group_tools"]; };
  // The slots are filled before any tool has been chosen.
  EXPECT_EQ(groups(), json({"comment.note", "comment.highlight", "comment.ink"}));
  // A tool chosen by its command, by the option or after another tool: each overwrites only the
  // slot of its own group, and choosing Select keeps them all.
  command("comment.cloud");
  // Cloud takes the third slot from ink, and the other two stay.
  EXPECT_EQ(groups(), json({"comment.note", "comment.highlight", "comment.cloud"}));
  // Underline goes to the second slot and attach to the first. The link tool and Select come after
  // them and touch no slot, so cloud is still third.
  ok({"set", "key=quick", "value=underline"});
  command("comment.attach");
  command("edit.link");
  ok({"set", "key=quick", "value=select"});
  EXPECT_EQ(groups(), json({"comment.attach", "comment.underline", "comment.cloud"}));
  command("comment.eraser");
  command("comment.replace");
  // Choosing eraser and then replace overwrites the third and the second slot, in that order,
  // while attach stays in the first.
  EXPECT_EQ(groups(), json({"comment.attach", "comment.replace", "comment.eraser"}));
  // The slots only remember; the tool in use is the one chosen last.
  EXPECT_EQ(ok({"state"})["active"]["tool"], "comment.replace");
}

// The refused zoom stands between accepted options on purpose: those after it must take effect
// just like the page before it.
TEST_F(WindowOptions, StartUpOptionsApplyToTheDocumentsOfTheCommandLine) {
  const fs::path file = write_document();
  start_window(
      {}, {file.string(), "--page", "4", "--zoom", "abc", "--theme", "dark", "--quick", "cloud", "--palette", "save"});
  // All checks below read this one report, so the options must already be in effect when the
  // document is first listed.
  const json state = state_when([](const json& s) { return s["documents"].size() == 1; }, "the document never opened");
  EXPECT_EQ(state["active"]["page"], 4);
  EXPECT_EQ(state["chrome"]["theme"], "Dark");
  EXPECT_EQ(state["active"]["tool"], "comment.cloud");
  // An option given at start-up fills the group's slot too, as a choice made later does.
  EXPECT_EQ(state["comment_tools"]["group_tools"][2], "comment.cloud");
  EXPECT_EQ(state["palette_open"], true);
  EXPECT_EQ(state["chrome"]["palette_query"], "save");
  // A refused option is logged with its dashes, name, value and reason; the others still apply.
  std::ifstream log(scratch_.path() / "window.err");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. The second iterator, built from nothing, marks the end of the stream.
  const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  // Only a part of the log is looked for, so other lines in it do no harm.
  EXPECT_NE(logged.find("--zoom abc: invalid float literal"), std::string::npos) << logged;
}

// Without the switch, the options only tests use are unknown, from the command line and through
// ui.set alike; with it, one of them does its work.
TEST_F(WindowOptions, TestOnlyOptionsAreUnknownUnlessTheWindowIsStartedForTests) {
  const fs::path file = write_document();
  // The value 0 must count as off, not merely as a variable that is set. The file is named twice,
  // first as a document to open and then as the value of the option that has to be refused.
  start_window({{"QUIRELET_TEST_HOOKS", "0"}}, {file.string(), "--combine-add", file.string()});
  documents_when(1);
  // Every name gets the same file path as its value, whatever kind of value it would take, because
  // the answer must be that the name is unknown.
  for (const char* name : {"preset-path", "no-preset-path", "preset-picks", "no-preset-picks", "frame_stats",
                           "combine-add", "action-run", "button-icon", "link-properties", "field-properties"}) {
    // The rows must stay empty after each refusal, which also shows that the option on the command
    // line added nothing at start-up. The first half of the message is made a std::string because
    // two plain C strings cannot be joined with a plus.
    check({name, file.string(), std::string("unknown option ") + name,
           [](const json& s) { return s["combine"]["rows"].empty(); }});
  }
  std::ifstream log(scratch_.path() / "window.err");
  const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  // The refusal at start-up has no caller to answer, so it is looked for in the log, with the
  // option's value and reason.
  EXPECT_NE(logged.find("--combine-add " + file.string() + ": unknown option combine-add"), std::string::npos)
      << logged;
}

// The counterpart of the test above: the same option adds a row both at start-up and through
// ui.set.
TEST_F(WindowOptions, TestOnlyOptionsWorkWhenTheWindowIsStartedForTests) {
  const fs::path file = write_document();
  // The path follows the option as its value, so no document is named here.
  start_window({{"QUIRELET_TEST_HOOKS", "1"}}, {"--combine-add", file.string()});
  const json rows =
      state_when([](const json& s) { return s["combine"]["rows"].size() == 1; }, "the start-up row never came");
  // The row shows the file's name without its folder.
  EXPECT_EQ(rows["combine"]["rows"][0]["name"], "ten.pdf");
  // The same file is added again and must make a second row, so duplicates are kept.
  ok({"set", "key=combine-add", "value=" + file.string()});
  // The report returned is not needed; waiting for the second row is the check itself.
  state_when([](const json& s) { return s["combine"]["rows"].size() == 2; }, "the row set through ui.set never came");
}

}  // namespace
}  // namespace quirelet::gui
