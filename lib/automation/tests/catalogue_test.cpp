// The tool catalogue: order, flags, categories, lookup, and every schema checked by an
// independent JSON Schema validator run as its own process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "fixtures.hpp"
#include "quirelet/automation/catalogue/schema_fragments.hpp"
#include "quirelet/automation/catalogue/tool_catalog.hpp"

namespace quirelet::automation {
namespace {

// Pins down the tool catalogue: its order, flag counts, name lookup, schemas and the wording of
// its descriptions. The tests read freshly built lists, the shared list, or both, and one proves
// that changing a built list leaves the others alone. The total of 140 is checked in several
// tests, so adding a tool means updating each of them along with the flag counts. The schema test
// needs Python with jsonschema and the developer command test needs an environment variable; each
// is skipped when its need is not met.
TEST(ToolCatalog, HoldsEveryToolOnceWithTheFlagCounts) {
  const std::vector<ToolSpec> list = build_tool_catalog();
  // This has to stop the test on failure, because the lines below use fixed positions in the list.
  ASSERT_EQ(list.size(), 140u);
  EXPECT_EQ(list.front().name, "doc_open");
  EXPECT_EQ(list[18].name, "bookmark_list");
  EXPECT_EQ(list[46].name, "page_add_image");
  EXPECT_EQ(list.back().name, "render_preview");
  std::set<std::string_view> names;
  std::set<std::string_view> commands;
  std::size_t read_only = 0, destructive = 0, neither = 0, with_command = 0;
  for (const ToolSpec& spec : list) {
    // Inserting into a set reports false for a name already there, so a duplicate fails with its
    // name shown.
    EXPECT_TRUE(names.insert(spec.name).second) << spec.name;
    EXPECT_FALSE(spec.read_only && spec.destructive) << spec.name;
    // Each flag adds 0 or 1. As no tool may be both read-only and destructive, the three counts
    // share out the whole list: 35 + 20 + 85 = 140.
    read_only += spec.read_only;
    destructive += spec.destructive;
    neither += !spec.read_only && !spec.destructive;
    if (spec.command) {
      ++with_command;
      commands.insert(*spec.command);
    }
    // Every required argument must also be described under properties. Both keys have to exist in
    // each schema, since looking up a missing key in a constant JSON object is not allowed.
    for (const Json& name : spec.input_schema["required"]) {
      EXPECT_TRUE(spec.input_schema["properties"].contains(name.get<std::string>())) << spec.name;
    }
  }
  EXPECT_EQ(read_only, 35u);
  EXPECT_EQ(destructive, 20u);
  EXPECT_EQ(neither, 85u);
  EXPECT_EQ(with_command, 77u);
  // Fewer than the 77 tools that carry a command, because several tools may share one.
  EXPECT_EQ(commands.size(), 60u);
}

TEST(ToolCatalog, CategoriesAndLookup) {
  // In these cases the category is the part of the name before its first underscore, or the whole
  // name when it has none.
  EXPECT_EQ(tool_category("printers"), "printers");
  EXPECT_EQ(tool_category("fill_sign_add"), "fill");
  EXPECT_EQ(tool_category("links_from_urls"), "links");
  EXPECT_EQ(tool_category("comments_hide"), "comments");
  ASSERT_NE(find_tool_spec("doc_open"), nullptr);
  // Compares addresses, not contents: the lookup returns a pointer into the shared catalogue and
  // no copy.
  EXPECT_EQ(find_tool_spec("doc_open"), &shared_tool_catalog().front());
  for (const char* near_miss : {"DOC_OPEN", "doc_open ", "doc", ""}) EXPECT_EQ(find_tool_spec(near_miss), nullptr);
}

TEST(ToolCatalog, SchemasPrintWithSortedKeysAndListsShareNothing) {
  std::vector<ToolSpec> first = build_tool_catalog();
  const std::vector<ToolSpec> second = build_tool_catalog();
  // The second tool takes no arguments, yet its schema still spells out empty properties and an
  // empty required list.
  EXPECT_EQ(first[1].input_schema.dump(),
            R"({"additionalProperties":false,"properties":{},"required":[],"type":"object"})");
  // Removing a property from one list must not show in another list or in the shared one, which
  // would happen if they held common schema parts.
  first[0].input_schema["properties"].erase("path");
  EXPECT_TRUE(second[0].input_schema["properties"].contains("path"));
  EXPECT_TRUE(shared_tool_catalog()[0].input_schema["properties"].contains("path"));
  EXPECT_EQ(make_comment_ref_schema(Json("text")), Json("text"));
  EXPECT_EQ(make_page_numbers_property_schema("to delete")["description"], "1-based page numbers to delete.");
  // The schema sets no minimum length for a bookmark path; an empty path is refused later, by the
  // argument reader.
  EXPECT_FALSE(make_bookmark_path_property_schema("The bookmark").contains("minItems"));
  const auto& measure = shared_tool_catalog();
  EXPECT_EQ(find_tool_spec("measure_area")->input_schema, find_tool_spec("measure_distance")->input_schema);
  EXPECT_EQ(measure.size(), 140u);
}

// Debian's python3-jsonschema checks each schema against the draft's metaschema and then uses
// it to validate an empty argument object, which must pass exactly when nothing is required.
TEST(ToolCatalog, EverySchemaIsValidJsonSchema) {
  const fixtures::ScratchFolder folder("schemas");
  Json all = Json::object();
  // Keyed by tool name, so the script can say which schema it rejects.
  for (const ToolSpec& spec : build_tool_catalog()) all[std::string(spec.name)] = spec.input_schema;
  folder.write("schemas.json", all.dump());
  folder.write("check.py", R"(import json, sys
import jsonschema
schemas = json.load(open(sys.argv[1]))
for name, schema in schemas.items():
    for draft in (jsonschema.Draft7Validator, jsonschema.Draft202012Validator):
        draft.check_schema(schema)
    valid = jsonschema.Draft202012Validator(schema).is_valid({})
    if valid != (schema["required"] == []):
        print("empty arguments misjudged by", name)
        sys.exit(1)
    if jsonschema.Draft202012Validator(schema).is_valid({"no_such_argument": 1}):
        print("unknown argument accepted by", name)
        sys.exit(1)
print("checked", len(schemas))
)");
  // The -I option runs Python isolated from its environment variables and the user's own packages,
  // so the result does not depend on the caller's settings.
  const auto run = quirelet::testing::run_program(
      {"/usr/bin/python3", "-I", (folder.path() / "check.py").string(), (folder.path() / "schemas.json").string()},
      true);
  // A missing validator skips the test. Any other failure falls through to the checks below, with
  // the script's output shown.
  if (run.exit_code != 0 && run.output.find("No module named 'jsonschema'") != std::string::npos) {
    GTEST_SKIP() << "python3-jsonschema is not installed (./dev installs it)";
  }
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // The number in the output proves that the script went through the whole catalogue.
  EXPECT_EQ(run.output, "checked 140\n");
}

// Descriptions are read as sentences: no bracket opens onto a blank and no sentence ends on a
// word that needs the next one.
TEST(ToolCatalog, DescriptionsHaveNoBrokenJoins) {
  constexpr std::string_view kDangling[] = {"with", "than", "to", "the", "a",    "an", "of", "by", "use",
                                            "Run",  "and",  "or", "for", "from", "in", "on", "as", "into"};
  for (const ToolSpec& spec : build_tool_catalog()) {
    const std::string text(spec.description);
    EXPECT_EQ(text.find("( "), std::string::npos) << spec.name;
    for (const std::string_view word : kDangling) {
      const std::string ending = std::string(word) + ". ";
      for (std::size_t at = text.find(ending); at != std::string::npos; at = text.find(ending, at + 1)) {
        // A match counts just when it is a whole word, at the start or after a blank or a quote.
        // "photo. " contains "to. " but has an "o" before it, so it passes.
        EXPECT_FALSE(at == 0 || text[at - 1] == ' ' || text[at - 1] == '"') << spec.name << ": " << text.substr(at, 30);
      }
    }
  }
  const ToolSpec* status = find_tool_spec("ocr_status");
  ASSERT_NE(status, nullptr);
  EXPECT_NE(status->description.find("a source build fetches them with `./dev setup`; QUIRELET_MODELS overrides"),
            std::string_view::npos)
      << status->description;
}

// A description that tells the user to run a command of the developer script names one the
// script has (ctest gives the tests the source folder).
TEST(ToolCatalog, DeveloperCommandsInDescriptionsExist) {
  const char* source = std::getenv("QUIRELET_SOURCE_DIR");
  if (source == nullptr) GTEST_SKIP() << "QUIRELET_SOURCE_DIR is not set (ctest sets it)";
  std::ifstream file(std::filesystem::path(source) / "dev");
  ASSERT_TRUE(file) << "no developer script in " << source;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string script((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::size_t named = 0;
  for (const ToolSpec& spec : build_tool_catalog()) {
    constexpr std::string_view kStart = "`./dev ";
    for (std::size_t at = spec.description.find(kStart); at != std::string_view::npos;
         at = spec.description.find(kStart, at + 1)) {
      const std::size_t from = at + kStart.size();
      // The command name ends at the next blank or backtick, so "`./dev setup`" gives "setup".
      const std::string_view command = spec.description.substr(from, spec.description.find_first_of(" `", from) - from);
      // Looks for the command as a case label in the script: on a new line, indented by two blanks
      // and closed by a parenthesis, as in "  setup)".
      EXPECT_NE(script.find("\n  " + std::string(command) + ")"), std::string::npos) << spec.name << ": " << command;
      ++named;
    }
  }
  // Without this the test would also pass if no description named a command and nothing had been
  // compared.
  EXPECT_GE(named, 1u);
}

}  // namespace
}  // namespace quirelet::automation
