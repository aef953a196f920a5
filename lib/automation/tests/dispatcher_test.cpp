// The dispatcher's checks and the tools this build runs, on small in-memory documents.
#include "quirelet/automation/dispatcher.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "quirelet/automation/catalogue/tool_catalog.hpp"

namespace quirelet::automation {
namespace {

// Turns any outcome into one string: the error text behind "error: ", the dumped JSON, or the word
// image. Tables can then compare successes and failures alike. The arguments must be valid JSON
// text, since parse throws otherwise.
std::string call_text(ToolSession& session, std::string_view tool, const char* args) {
  const ToolResult result = dispatch_tool(session, tool, Json::parse(args));
  if (!result) return "error: " + result.error().text();
  // get_if instead of std::get, because a rendering tool answers with an image and that must not
  // throw here.
  const auto* json = std::get_if<Json>(&result->front());
  return json ? json->dump() : "image";
}

// Arguments are kept as JSON text so that a row can also pass something other than an object, such
// as an array or a string.
struct DispatchCase {
  const char* tool;
  const char* args;
  const char* expected;
};

TEST(Dispatcher, ArgumentChecksGiveTheSpecifiedMessages) {
  ToolSession session;
  // Gives the rows a document with id 1 and three pages, so id 7 and pages 0 and 4 are the ones
  // that don't exist.
  fixtures::open_in(session, fixtures::letter_pages(3));
  // The rows also fix the order of the checks. Arguments that are no object are reported before an
  // unknown tool, and unknown keys before missing ones: {"zz", "aa"} lacks doc and pages, yet the
  // message names aa, the first in alphabetical order. Null counts as missing, and tool names must
  // match exactly, down to case and trailing blanks. Limits are probed just outside, as with 0.5
  // and 601 for a dpi of 1 to 600.
  const DispatchCase cases[] = {
      {"doc_list", "[1]", "error: arguments must be a JSON object"},
      {"no_tool", "\"x\"", "error: arguments must be a JSON object"},
      {"no_tool", "{}", "error: unknown tool no_tool"},
      {"DOC_OPEN", "{}", "error: unknown tool DOC_OPEN"},
      {"doc_open ", "{}", "error: unknown tool doc_open "},
      {"page_delete", R"({"doc": 1, "pages": [1], "extra": 1})",
       "error: page_delete: unknown argument extra (expected: doc, pages)"},
      {"page_delete", R"({"zz": 1, "aa": 1})", "error: page_delete: unknown argument aa (expected: doc, pages)"},
      {"page_delete", R"({"doc": 1})", "error: page_delete: missing argument pages"},
      {"page_delete", R"({"doc": 1, "pages": null})", "error: page_delete: missing argument pages"},
      {"doc_list", R"({"x": 1})", "error: doc_list: unknown argument x (expected: )"},
      {"page_delete", R"({"doc": 7, "pages": [1]})", "error: no open document with id 7 (see doc_list)"},
      {"page_render", R"({"doc": 1, "page": 1, "dpi": 0.5})", "error: dpi must be between 1 and 600"},
      {"page_render", R"({"doc": 1, "page": 1, "dpi": 601})", "error: dpi must be between 1 and 600"},
      {"page_render", R"({"doc": 1, "page": 1, "dpi": "x"})", "error: dpi must be a number"},
      {"page_render", R"({"doc": 1, "page": 0})", "error: page 0 is out of range: the document has 3 pages"},
      {"render_preview", R"({"max_side": 0})", "error: max_side must be between 1 and 4096"},
      {"render_preview", R"({"max_side": 4097})", "error: max_side must be between 1 and 4096"},
      {"render_preview", R"({"max_side": 2.5})", "error: max_side must be an integer"},
      {"render_preview", R"({"page": -3})", "error: page must be at least 1"},
      {"render_preview", R"({"page": 4})", "error: page is out of range"},
      {"doc_inspect", R"({"doc": 2.5})", "error: doc must be an integer"},
      {"doc_inspect", R"({"doc": "2"})", "error: doc must be an integer"},
      {"text_find", R"({"doc": 1, "query": "x", "limit": "2"})", "error: limit must be an integer"},
      {"text_extract", R"({"doc": 1, "pages": []})", "error: pages must list at least one page"},
      {"doc_open", R"({"path": 3})", "error: path must be a string"},
  };
  for (const DispatchCase& c : cases) EXPECT_EQ(call_text(session, c.tool, c.args), c.expected) << c.tool << c.args;
}

// Ties tool_is_available to the dispatcher's routing in both directions: a tool reported as
// available must have a handler, and one with a handler must be reported. Change the two together.
TEST(Dispatcher, CataloguedToolsWithoutAHandlerAreUnknown) {
  ToolSession session;
  for (const ToolSpec& spec : build_tool_catalog()) {
    // Every required argument present, so the call gets past the key checks to the routing.
    Json args = Json::object();
    if (const auto required = spec.input_schema.find("required"); required != spec.input_schema.end()) {
      // The value 1 has the wrong type for some keys. That does no harm, as a failure other than
      // UnknownTool still proves that the call reached a handler.
      for (const Json& key : *required) args[key.get<std::string>()] = 1;
    }
    const ToolResult result = dispatch_tool(session, spec.name, args);
    const bool unknown = !result && std::holds_alternative<ToolError::UnknownTool>(result.error().kind());
    EXPECT_EQ(unknown, !tool_is_available(spec.name)) << spec.name;
  }
}

// The steps build on each other in one session: the document opened first keeps id 1, and the text
// cached by an early step is looked at again by later ones.
TEST(Dispatcher, OpenListTextAndClose) {
  ToolSession session;
  const fixtures::ScratchFolder folder("dispatch");
  folder.write("three.pdf", fixtures::letter_pages(3));
  session.root = folder.path();
  const ToolResult opened = dispatch_tool(session, "doc_open", Json{{"path", "three.pdf"}});
  ASSERT_TRUE(opened) << opened.error().text();
  const Json& summary = std::get<Json>(opened->front());
  EXPECT_EQ(summary["pages"], 3);
  EXPECT_EQ(summary["name"], "three.pdf");
  // Keys are dumped in alphabetical order, so dirty comes before doc, name and pages.
  EXPECT_EQ(summary.dump().substr(0, 9), R"({"dirty":)");
  EXPECT_EQ(call_text(session, "doc_open", R"({"path": "../three.pdf"})"),
            "error: ../three.pdf is outside the allowed directory " + folder.path().string());

  // A page listed twice is returned twice; the list is neither sorted nor reduced.
  const ToolResult text = dispatch_tool(session, "text_extract", Json::parse(R"({"doc": 1, "pages": [2, 2]})"));
  ASSERT_TRUE(text) << text.error().text();
  const Json& pages = std::get<Json>(text->front())["pages"];
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0]["page"], 2);
  EXPECT_EQ(pages[0]["text"], "Page 2 hello world");
  // The cache is indexed from 0, so page 2 sits at index 1. Page 1 was not asked for and its slot
  // is still null. The pointer is kept to recognise the same entry later.
  const auto* cached = session.text_cache.at(1).pages[1].get();
  EXPECT_EQ(session.text_cache.at(1).pages[0], nullptr);

  // Case and the number of blanks don't matter in a search, so "HELLO   world" finds "hello
  // world". The three pages hold one match each, and the limit stops the search at two.
  const ToolResult found =
      dispatch_tool(session, "text_find", Json::parse(R"({"doc": 1, "query": "HELLO   world", "limit": 2})"));
  ASSERT_TRUE(found);
  const Json& answer = std::get<Json>(found->front());
  EXPECT_EQ(answer["count"], 2);
  EXPECT_EQ(answer["matches"][0]["page"], 1);
  EXPECT_EQ(answer["matches"][0]["text"], "hello world");
  EXPECT_EQ(answer["matches"][0]["rects"].size(), 1u);
  // The same address as before shows that the search used the cached text of page 2 and did not
  // extract it again.
  EXPECT_EQ(session.text_cache.at(1).pages[1].get(), cached);
  // A limit of 0 is raised to 1 rather than refused. Position 1 is right behind the opening brace,
  // as count is the first key.
  EXPECT_EQ(call_text(session, "text_find", R"({"doc": 1, "query": "hello", "limit": 0})").find("\"count\":1"), 1u);

  const ToolResult image = dispatch_tool(session, "page_render", Json::parse(R"({"doc": 1, "page": 1})"));
  ASSERT_TRUE(image);
  const auto& png = std::get<ToolImage>(image->front());
  // Without a dpi the page is rendered at 96: 612 by 792 points times 96/72 gives 816 by 1056
  // pixels.
  EXPECT_EQ(png.width, 816u);
  EXPECT_EQ(png.height, 1056u);
  // A PNG file starts with the byte 0x89 followed by the letters PNG, so index 1 must hold the P.
  EXPECT_EQ(png.png.at(1), 'P');
  // Neither doc nor page is given, and the one open document is shown. max_side limits the longer
  // side, so a height of 792 points becomes 396 pixels.
  const ToolResult preview = dispatch_tool(session, "render_preview", Json::parse(R"({"max_side": 396})"));
  ASSERT_TRUE(preview);
  EXPECT_EQ(std::get<ToolImage>(preview->front()).height, 396u);

  EXPECT_EQ(call_text(session, "doc_close", R"({"doc": 1})"), R"({"closed":1})");
  // Closing must drop both caches along with the document, or their entries would outlive it.
  EXPECT_TRUE(session.text_cache.empty());
  EXPECT_TRUE(session.render_cache.empty());
  // Null is accepted in place of an empty argument object.
  EXPECT_EQ(call_text(session, "doc_list", "null"), R"({"documents":[]})");
  EXPECT_EQ(call_text(session, "doc_info", R"({"doc": 1})"), "error: no open document with id 1 (see doc_list)");
}

TEST(Dispatcher, ManyPagesAreExtractedOnWorkersInPageOrder) {
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(12));
  const ToolResult text = dispatch_tool(session, "text_extract", Json::parse(R"({"doc": 1})"));
  ASSERT_TRUE(text);
  const Json& pages = std::get<Json>(text->front())["pages"];
  ASSERT_EQ(pages.size(), 12u);
  // Without a pages argument the whole document is extracted. Text has to be placed by page number
  // and not in the order in which workers finish, or this comparison would fail.
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(pages[i]["text"], "Page " + std::to_string(i + 1) + " hello world");
}

TEST(Dispatcher, ReportOfADocumentWithoutEncryption) {
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(2));
  const ToolResult report = dispatch_tool(session, "doc_info", Json::parse(R"({"doc": 1})"));
  ASSERT_TRUE(report);
  const Json& info = std::get<Json>(report->front());
  // The whole object is compared, so an unprotected document must report this one key and no
  // further details.
  EXPECT_EQ(info["security"], Json::parse(R"({"protected": false})"));
  // Index 1 is page 2. The label is a string while the page number is an integer, and the size is
  // in points.
  EXPECT_EQ(info["pages"][1],
            Json::parse(R"({"height": 792.0, "label": "2", "page": 2, "rotation": 0, "width": 612.0})"));
  EXPECT_EQ(info["outline"], Json::array());
  EXPECT_EQ(info["document"]["doc"], 1);
  const ToolResult all = dispatch_tool(session, "doc_inspect", Json::object());
  ASSERT_TRUE(all);
  // Without a doc argument doc_inspect covers the open documents, and its entry must equal the
  // answer of doc_info exactly. A key added to one has to appear in the other.
  EXPECT_EQ(std::get<Json>(all->front())["documents"][0], info);
}

}  // namespace
}  // namespace quirelet::automation
