// The tool search of the compact MCP list, its records, and the reading of tool_call arguments.
#include "quirelet/automation/mcp/tool_search.hpp"

#include <gtest/gtest.h>

namespace quirelet::automation {
namespace {

// Success and failure both come back as Json, a failure as a string starting "error: ", so one
// EXPECT_EQ can check either outcome. The arguments must be valid JSON text, as the parse happens
// before tool_search sees them.
Json search(const char* arguments) {
  auto found = tool_search(Json::parse(arguments));
  return found ? *found : Json("error: " + found.error());
}

std::vector<std::string> names(const Json& listing) {
  std::vector<std::string> out;
  for (const Json& tool : listing["tools"]) out.push_back(tool["name"]);
  return out;
}

TEST(ToolSearch, ListsFiltersAndFindsByName) {
  const Json all = search("{}");
  EXPECT_EQ(all["count"], kToolCount);
  // Null arguments count as an empty object: no filter, the whole list.
  EXPECT_EQ(search("null"), all);
  EXPECT_EQ(all["tools"][0],
            (Json{{"category", "doc"},
                  {"description", std::string(first_sentence(find_tool_spec("doc_open")->description))},
                  {"name", "doc_open"},
                  {"read_only", find_tool_spec("doc_open")->read_only}}));
  // Outer spaces, letter case and the order of the words make no difference to a query, so this
  // finds the same tools as "page rotate".
  const Json rotate = search(R"({"query": "  ROTATE page "})");
  EXPECT_EQ(names(rotate), names(search(R"({"query": "page rotate"})")));
  EXPECT_NE(std::find(names(rotate).begin(), names(rotate).end(), "page_rotate"), names(rotate).end());

  const Json page = search(R"({"category": "page"})");
  // A category is compared without regard to case or trailing underscores. "__" has nothing left
  // after that and so filters nothing, while "pag" below matches no tool because a category must
  // match whole, not as a prefix.
  EXPECT_EQ(page, search(R"({"category": "Page__"})"));
  for (const Json& tool : page["tools"]) EXPECT_EQ(tool["category"], "page");
  EXPECT_EQ(search(R"({"category": "__"})")["count"], kToolCount);
  const Json none = search(R"({"category": "pag"})");
  EXPECT_EQ(none["count"], 0);
  // The list of categories stays complete even when the filter leaves no tools, so a caller can
  // correct a wrong category from the reply.
  EXPECT_EQ(none["categories"], all["categories"]);

  // A name takes precedence over the query: "zzz" is ignored, and the reply holds a single "tool"
  // with its input schema instead of a "tools" list.
  const Json one = search(R"({"name": "page_rotate", "query": "zzz"})");
  EXPECT_EQ(one["tool"]["input_schema"], find_tool_spec("page_rotate")->input_schema);
  EXPECT_EQ(one["tool"]["category"], "page");
  EXPECT_EQ(search(R"({"name": "tool_search"})"),
            "error: unknown tool tool_search; call tool_search without name to list the tools");
}

TEST(ToolSearch, RefusesBadArguments) {
  EXPECT_EQ(search("[]"), "error: tool_search takes an object with optional query, category and name");
  EXPECT_EQ(search("5"), "error: tool_search takes an object with optional query, category and name");
  EXPECT_EQ(search(R"({"query": 5})"), "error: tool_search: query must be a string");
  // With several unknown keys the alphabetically first is reported, here b although zz is written
  // first.
  EXPECT_EQ(search(R"({"zz": 1, "b": 1})"), "error: tool_search: unknown argument b (expected: query, category, name)");
}

TEST(ToolSearch, FirstSentenceSkipsAbbreviations) {
  // A sentence ends at a period followed by a space, and keeps that period. The periods of "e.g."
  // and "i.e." do not count in either case, so "Use a name, e.g. page. Then more." is cut after
  // "page.". Text with no such end is returned whole, and a period in first place already ends a
  // sentence.
  const std::pair<const char*, const char*> cases[] = {
      {"One. Two.", "One."},
      {"Use a name, e.g. page. Then more.", "Use a name, e.g. page."},
      {"Use a name, E.G. page. Then more.", "Use a name, E.G. page."},
      {"That is, i.e. this. Next.", "That is, i.e. this."},
      {"Only one sentence.", "Only one sentence."},
      {"No end", "No end"},
      {". Starts with a period.", "."},
  };
  for (const auto& [description, sentence] : cases) EXPECT_EQ(first_sentence(description), sentence);
}

TEST(ToolSearch, RecordsComeFromTheFilteredCatalogue) {
  std::vector<ToolSpec> catalog;
  catalog.push_back(ToolSpec{"page_rotate", "Rotate pages", "Turns pages. More.", Json::object(), {}, false, true});
  catalog.push_back(ToolSpec{"docsave", "Save", "Writes.", Json::object(), {}, true, false});
  catalog.push_back(ToolSpec{"doc_x", "Thing", "Other", Json::object(), {}, true, false});
  const std::optional<std::string> doc = "doc";
  const std::vector<std::string> words;
  ToolSearchIter by_category(catalog, doc, words);
  // The category is the part of the name before the underscore, so "docsave" is passed over
  // although it begins with "doc".
  EXPECT_EQ(by_category.next().value()["name"], "doc_x");
  EXPECT_FALSE(by_category.next());

  const std::optional<std::string> any;
  // The title "Rotate pages" and the text "Turns pages. More." are searched as one lower-case
  // string, "rotate pages turns pages. more.", and only the join contains "pages turns".
  const std::vector<std::string> joined = {"pages turns"};  // end of the title, joining space, start of the text
  ToolSearchIter across(catalog, any, joined);
  EXPECT_EQ(
      across.next().value(),
      (Json{{"category", "page"}, {"description", "Turns pages."}, {"name", "page_rotate"}, {"read_only", false}}));
  EXPECT_FALSE(across.next());
  // No category and no words let every tool through, in catalogue order.
  EXPECT_EQ(ToolSearchIter(catalog, any, words).next().value()["category"], "page");
  ToolSearchIter whole(catalog, any, words);
  static_cast<void>(whole.next());
  // A name without an underscore is its own category.
  EXPECT_EQ(whole.next().value()["category"], "docsave");
}

TEST(ToolSearch, DescriptorsAndArgumentChecks) {
  const ToolSpec& save = *find_tool_spec("doc_save");
  const Json descriptor = mcp_tool_descriptor(save);
  EXPECT_EQ(descriptor["annotations"]["idempotentHint"], true);
  EXPECT_EQ(descriptor["annotations"]["title"], save.title);
  const Json meta = meta_tool_descriptors();
  ASSERT_EQ(meta.size(), 2u);
  EXPECT_EQ(meta[0]["name"], "tool_search");
  // "required" is present as an empty array even though tool_search needs no argument.
  EXPECT_EQ(meta[0]["inputSchema"]["required"], Json::array());
  EXPECT_EQ(meta[1]["annotations"]["destructiveHint"], true);

  const std::vector<std::string> only_c = {"c"};
  EXPECT_EQ(check_argument_keys("t", Json{{"b", 1}, {"a", 1}}, only_c), "t: unknown argument a (expected: c)");
  // An empty list of allowed keys still refuses any key, and the message then has nothing after
  // "expected: ".
  EXPECT_EQ(check_argument_keys("t", Json{{"a", 1}}, {}), "t: unknown argument a (expected: )");
  EXPECT_FALSE(check_argument_keys("t", Json::object(), {}));
  // A value that is not an object has no keys to refuse, so it passes here; reporting the wrong
  // type is left to the caller, as tool_search does for 5.
  EXPECT_FALSE(check_argument_keys("t", Json(5), {}));
  EXPECT_EQ(unicode_lower("R\u00c9SUM\u00c9 \u0391\u0411"), "r\u00e9sum\u00e9 \u03b1\u0431");
  // Beyond the common alphabets: the Kelvin sign, Greek with tonos, Armenian, the one-to-many
  // dotted capital I, and full-width Latin.
  EXPECT_EQ(unicode_lower("\u212A \u0386 \u0531 \u0130 \uFF33"), "k \u03ac \u0561 i\u0307 \uFF53");

  const auto call = parse_tool_call_arguments(Json{{"name", "doc_list"}});
  ASSERT_TRUE(call);
  EXPECT_EQ(call->first, "doc_list");
  // Arguments left out are handed on as null rather than refused, while a present value of the
  // wrong type, such as 5 below, is an error.
  EXPECT_TRUE(call->second.is_null());
  EXPECT_EQ(parse_tool_call_arguments(Json(nullptr)).error(), "tool_call needs an object with name and arguments");
  EXPECT_EQ(parse_tool_call_arguments(Json{{"name", "x"}, {"arguments", 5}}).error(),
            "tool_call: arguments must be an object");
}

}  // namespace
}  // namespace quirelet::automation
