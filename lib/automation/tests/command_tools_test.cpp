// The window's commands through the automation tools: the listing with titles, availability and
// mapped tools, running one command with dropped parameters, and batches.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.hpp"
#include "quirelet/engine/command_table.hpp"

namespace quirelet::automation {
namespace {

// Searches by exact id and returns a pointer into the listing that was passed in, or null when no
// record has that id. The listing must therefore be a named value that outlives the pointer; a
// temporary returned by fixtures::call would leave it dangling.
const Json* record_of(const Json& listing, std::string_view id) {
  for (const Json& record : listing.at("commands")) {
    if (record.at("id") == id) return &record;
  }
  return nullptr;
}

TEST(CommandList, ListsEveryCommandWithItsToolAndAvailability) {
  ToolSession session;
  // No document is open in this session, which decides the availability expected below: file.open
  // is enabled and file.save is not.
  const Json all = fixtures::call(session, "command_list", "{}");
  ASSERT_TRUE(all.is_object()) << all;
  ASSERT_EQ(all.at("commands").size(), engine::kCommandCount);
  const Json& open = *record_of(all, "file.open");
  EXPECT_EQ(open.at("enabled"), true);
  EXPECT_EQ(open.at("menu"), "File");
  EXPECT_EQ(open.at("shortcut"), "Ctrl+O");
  EXPECT_EQ(record_of(all, "file.save")->at("enabled"), false);
  EXPECT_EQ(record_of(all, "view.read_mode")->at("shortcut"), "Ctrl+H");
  // A command that sits in no menu is still listed, with a null menu rather than a missing key, so
  // at("menu") does not throw.
  EXPECT_TRUE(record_of(all, "file.clear_recent")->at("menu").is_null());
  const Json& rotate = *record_of(all, "page.rotate");
  EXPECT_EQ(rotate.at("tool"), "page_rotate");
  EXPECT_TRUE(rotate.at("params").at("properties").contains("degrees"));
  // A command without a mapped tool keeps both keys, tool and params, with null values.
  EXPECT_TRUE(record_of(all, "help.about")->at("tool").is_null());
  EXPECT_TRUE(record_of(all, "help.about")->at("params").is_null());

  const Json enabled = fixtures::call(session, "command_list", R"({"enabled_only": true})");
  for (const Json& record : enabled.at("commands")) {
    // With no document open, enabled_only may keep only the commands whose rule is Always, so each
    // id is looked up in the engine's own table and its rule compared.
    const engine::CommandSpec* row = engine::find_command(record.at("id").get<std::string>());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->enablement, engine::CommandEnablement::Always) << record.at("id");
  }
  // The loop above would pass on an empty list; this lower bound makes sure that it checked
  // something.
  EXPECT_GT(enabled.at("commands").size(), 20u);
}

TEST(CommandList, FiltersOnTheJsonTextOfIdLabelAndMenu) {
  ToolSession session;
  // The filter is upper case while the ids are lower case, so the two matches below also show that
  // case is ignored.
  const Json saves = fixtures::call(session, "command_list", R"({"filter": "SAVE"})");
  ASSERT_NE(record_of(saves, "file.save"), nullptr);
  ASSERT_NE(record_of(saves, "file.save_as"), nullptr);
  for (const Json& record : saves.at("commands")) {
    // Looking for "ave" accepts both "Save" and "save" without folding case. Only id and label are
    // joined, so a command kept for its menu name alone would fail here.
    EXPECT_NE((record.at("id").dump() + record.at("label").dump()).find("ave"), std::string::npos) << record;
  }
  // The filter is one double quote. It is matched against JSON text, where every id stands between
  // quotes, so it keeps the whole table.
  EXPECT_EQ(fixtures::call(session, "command_list", R"({"filter": "\""})").at("commands").size(),
            engine::kCommandCount);
  std::size_t without_menu = 0;
  // A row whose group is null is one the listing gives a null menu, and null is written as the
  // bare word that the next filter looks for.
  for (const engine::CommandSpec& row : engine::command_table()) without_menu += row.group ? 0 : 1;
  // Every row without a menu matches "null"; none of the labels or ids holds the word.
  EXPECT_EQ(fixtures::call(session, "command_list", R"({"filter": "null"})").at("commands").size(), without_menu);
  EXPECT_EQ(fixtures::call(session, "command_list", R"({"filter": ""})").at("commands").size(), engine::kCommandCount);
}

TEST(CommandList, TitlesAndAvailabilityFollowTheDocument) {
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(2));
  // The first document opened in a session has id 1, which the literal arguments in these tests
  // rely on. Giving no pages rotates both, hence the plural in the undo label below.
  ASSERT_TRUE(fixtures::call(session, "page_rotate", R"({"doc": 1, "degrees": 90})").is_object());
  const Json listing = fixtures::call(session, "command_list", R"({"doc": 1})");
  EXPECT_EQ(record_of(listing, "edit.undo")->at("label"), "Undo Rotate pages");
  EXPECT_EQ(record_of(listing, "edit.undo")->at("enabled"), true);
  // Nothing has been undone yet, so the redo title has no step name to append and stays bare,
  // unlike the undo title above.
  EXPECT_EQ(record_of(listing, "edit.redo")->at("label"), "Redo");
  EXPECT_EQ(record_of(listing, "file.save")->at("enabled"), true);
}

TEST(CommandList, ArgumentErrors) {
  ToolSession session;
  struct Case {
    const char* args;
    const char* error;
  };
  for (const Case& c : {
           // 1.5 is a JSON number, so this case shows that a fraction is refused and not rounded
           // to a document id.
           Case{R"({"doc": 1.5})", "error: doc must be an integer"},
           Case{R"({"doc": 99})", "error: no open document with id 99 (see doc_list)"},
           Case{R"({"filter": 5})", "error: filter must be a string"},
           Case{R"({"enabled_only": "yes"})", "error: enabled_only must be true or false"},
       }) {
    // A failed call comes back from fixtures::call as a JSON string starting with "error: ", not
    // as an object. That is why the other tests check is_object() before they read fields.
    EXPECT_EQ(fixtures::call(session, "command_list", c.args), c.error) << c.args;
  }
}

TEST(CommandRun, RunsTheMappedToolAndWarnsAboutDroppedParameters) {
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(1));
  // The unknown zz does not stop the command: the rotation runs with the parameters the tool
  // accepts, and the result names the dropped one.
  const Json ran =
      fixtures::call(session, "command_run", R"({"id": "page.rotate", "params": {"doc": 1, "degrees": 90, "zz": 1}})");
  ASSERT_TRUE(ran.is_object()) << ran;
  EXPECT_EQ(ran.at("undo"), "Rotate page");
  EXPECT_EQ(ran.at("warnings"),
            Json::array({"unknown param zz for page.rotate (accepted: degrees, doc, orientation, pages, subset)"}));
  const Json clean =
      fixtures::call(session, "command_run", R"({"id": "page.rotate", "params": {"doc": 1, "degrees": 90}})");
  // The warnings key is absent, not an empty array, when nothing was dropped.
  EXPECT_FALSE(clean.contains("warnings")) << clean;
  // Two steps, one for each run, so the call that gave a warning did edit the document.
  EXPECT_EQ(session.engine.find(1)->undo.size(), 2u);

  struct Case {
    const char* args;
    const char* error;
  };
  // Ids are case sensitive: page.Rotate gets the same answer as help.about, a real command without
  // a tool. The last case passes the command's own checks and fails in the mapped tool, so its
  // message starts with the tool's name, page_rotate.
  for (const Case& c : {
           Case{R"({"id": "page.Rotate"})", "error: command page.Rotate has no headless tool; see command_list"},
           Case{R"({"id": "help.about"})", "error: command help.about has no headless tool; see command_list"},
           Case{R"({"id": 3})", "error: id must be a string"},
           Case{R"({"id": "page.rotate", "params": 5})", "error: params must be an object"},
           Case{R"({"id": "page.rotate", "params": {"doc": 1}})", "error: page_rotate: missing argument degrees"},
       }) {
    EXPECT_EQ(fixtures::call(session, "command_run", c.args), c.error) << c.args;
  }
}

TEST(CommandBatch, RunsStepsInOrderAndStopsOnTheFirstFailureByDefault) {
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(2));
  // The document has two pages, so deleting page 9 fails while the steps before and after it are
  // valid. The third step shows whether the batch went on after the failure.
  const std::string steps = R"([{"id": "page.rotate", "params": {"doc": 1, "degrees": 90}},
                                {"id": "page.delete", "params": {"doc": 1, "pages": [9]}},
                                {"id": "page.rotate", "params": {"doc": 1, "degrees": 180}}])";
  const Json stopped = fixtures::call(session, "command_batch", R"({"steps": )" + steps + "}");
  ASSERT_TRUE(stopped.is_object()) << stopped;
  EXPECT_EQ(stopped.at("completed"), 1);
  EXPECT_EQ(stopped.at("failed"), 1);
  // The failing step has its own entry, but the step that was never reached has none: two results
  // for three steps.
  ASSERT_EQ(stopped.at("results").size(), 2u);
  EXPECT_EQ(stopped.at("results").at(0).at("ok"), true);
  EXPECT_EQ(stopped.at("results").at(0).at("result").at("undo"), "Rotate pages");
  EXPECT_EQ(stopped.at("results").at(1).at("ok"), false);
  EXPECT_FALSE(stopped.at("results").at(1).at("error").get<std::string>().empty());

  // The same document is used again, so its history already holds the one rotation from the
  // stopped batch.
  const Json all = fixtures::call(session, "command_batch", R"({"stop_on_error": false, "steps": )" + steps + "}");
  EXPECT_EQ(all.at("completed"), 2);
  EXPECT_EQ(all.at("results").size(), 3u);
  // One step from the first batch and two from the second; the failed delete adds nothing in
  // either.
  EXPECT_EQ(session.engine.find(1)->undo.size(), 3u);

  // A batch without steps succeeds with zero counts; it is not an argument error.
  const Json empty = fixtures::call(session, "command_batch", R"({"steps": []})");
  EXPECT_EQ(empty, Json::parse(R"({"completed": 0, "failed": 0, "results": []})"));
}

TEST(CommandBatch, MalformedBatchesRunNothing) {
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(1));
  const std::string rotate = R"({"id": "page.rotate", "params": {"doc": 1, "degrees": 90}})";
  // Reading the document's properties is the cheapest step, for the batches at the size limit.
  auto steps_of = [](std::size_t count) {
    std::string text = "[";
    // The comma goes before each element except the first, so the text is valid JSON for any
    // count; a count of 0 gives "[]".
    for (std::size_t i = 0; i < count; ++i)
      text += std::string(i ? "," : "") + R"({"id": "file.properties", "params": {"doc": 1}})";
    return text + "]";
  };
  struct Case {
    std::string args;
    std::string error;
  };
  // Where a case holds a valid rotation, it comes first and the error comes after it. If steps
  // were checked only as they were reached, that rotation would already have run.
  for (const Case& c : {
           Case{R"({"steps": 5})", "error: steps must be an array"},
           Case{R"({"steps": )" + steps_of(1001) + "}", "error: a batch has at most 1000 steps (1001 given); split it"},
           Case{R"({"steps": [)" + rotate + R"(, {"id": "page.rotate", "params": 5}]})",
                "error: step params must be an object"},
           Case{R"({"steps": [)" + rotate + R"(, 7]})", "error: missing argument id"},
           Case{R"({"steps": [)" + rotate + R"(], "stop_on_error": "yes"})",
                "error: stop_on_error must be true or false"},
       }) {
    // The message is cut to 80 characters because one of the cases carries 1001 steps.
    EXPECT_EQ(fixtures::call(session, "command_batch", c.args), c.error) << c.args.substr(0, 80);
  }
  // No rotation reached the history, so a batch is checked as a whole before its first step runs.
  EXPECT_TRUE(session.engine.find(1)->undo.empty());
  // Exactly 1000 steps is still accepted; together with the 1001 case this fixes the limit on both
  // sides.
  EXPECT_EQ(fixtures::call(session, "command_batch", R"({"steps": )" + steps_of(1000) + "}").at("completed"), 1000);
}

}  // namespace
}  // namespace quirelet::automation
