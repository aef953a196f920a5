// Open documents as MCP resources: addresses, the listing, and every kind of read.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "quirelet/automation/dispatcher.hpp"
#include "quirelet/automation/mcp/resources.hpp"
#include "quirelet/automation/mcp/tool_results.hpp"

namespace quirelet::automation {
namespace {

// The request carries an id, so a reply is due; if there were none, value() would throw and fail
// the test. The params may be JSON of whatever kind, which lets a test send null or a number.
Json read(McpServer& server, const Json& params) {
  const Json line{{"id", 1}, {"method", "resources/read"}, {"params", params}};
  return Json::parse(handle_mcp_line(server, line.dump()).value());
}

// Folds code and message into one string, such as "-32602 dpi must be between 1 and 600", so a
// single comparison checks both. A successful read gives "no error".
std::string read_error(McpServer& server, const std::string& uri) {
  const Json reply = read(server, Json{{"uri", uri}});
  if (!reply.contains("error")) return "no error";
  return std::to_string(reply["error"]["code"].get<int>()) + " " + reply["error"]["message"].get<std::string>();
}

// Calls the listing function directly instead of sending a request line, and keeps its order,
// because the caller looks entries up by index.
std::vector<std::string> listed_uris(McpServer& server) {
  std::vector<std::string> uris;
  const Json listing = mcp_list_resources(server);
  for (const Json& entry : listing["resources"]) uris.push_back(entry["uri"]);
  return uris;
}

// Parsing needs no session, so an address may name a document that is not open; that is found out
// on reading. Numbers may have leading zeros or a plus, but no minus or fraction, and
// 18446744073709551616 is 2^64, one past the 64-bit range. Only the first dpi counts: dpi=72&dpi=7
// gives 72, and dpi=abc&dpi=7 gives none.
TEST(McpResources, AddressesParseByTheirShape) {
  struct Case {
    const char* uri;
    const char* kind;
  };
  const Case cases[] = {
      {"quirelet://document", "documents"},
      {"quirelet://commands", "commands"},
      {"quirelet://doc/1/info", "info 1"},
      {"quirelet://doc/01/info", "info 1"},
      {"quirelet://doc/+1/info", "info 1"},
      {"quirelet://doc/1/info?x=1", "info 1"},
      {"quirelet://doc/2/text", "text 2"},
      {"quirelet://doc/2/page/3/text", "page text 2 3"},
      {"quirelet://doc/2/page/3/image", "image 2 3 -"},
      {"quirelet://doc/2/page/3/image?dpi=150", "image 2 3 150"},
      {"quirelet://doc/2/page/3/image?x=1&dpi=abc&dpi=7", "image 2 3 -"},
      {"quirelet://doc/2/page/3/image?dpi=72&dpi=7", "image 2 3 72"},
      {"quirelet://doc/1/info/", "unknown"},
      {"quirelet://doc/-1/info", "unknown"},
      {"QUIRELET://doc/1/info", "unknown"},
      {"quirelet://doc//info", "unknown"},
      {"quirelet://doc/1.0/info", "unknown"},
      {"quirelet://doc/18446744073709551616/info", "unknown"},
      {"quirelet://doc/1/page/x/text", "unknown"},
      {"quirelet://doc/1/pages/1/text", "unknown"},
      {"quirelet://documents", "unknown"},
  };
  for (const Case& c : cases) {
    const auto target = parse_resource_uri(c.uri);
    std::string kind = "unknown";
    if (target) {
      kind = std::visit(
          [](const auto& t) -> std::string {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, resource::SessionDocuments>) return "documents";
            if constexpr (std::is_same_v<T, resource::CommandCatalog>) return "commands";
            if constexpr (std::is_same_v<T, resource::DocumentInfo>) return "info " + std::to_string(t.doc);
            if constexpr (std::is_same_v<T, resource::DocumentText>) return "text " + std::to_string(t.doc);
            if constexpr (std::is_same_v<T, resource::PageText>) {
              return "page text " + std::to_string(t.doc) + " " + std::to_string(t.page);
            }
            if constexpr (std::is_same_v<T, resource::PageImage>) {
              // The cast makes 150 print as "150" without decimals, and a dash stands for an
              // address that gave no usable dpi.
              return "image " + std::to_string(t.doc) + " " + std::to_string(t.page) + " " +
                     (t.dpi ? std::to_string(static_cast<int>(*t.dpi)) : "-");
            }
          },
          *target);
    }
    EXPECT_EQ(kind, c.kind) << c.uri;
  }
}

TEST(McpResources, ListingFollowsTheOpenDocuments) {
  McpServer server;
  // With nothing open, the two session-wide addresses are still listed.
  EXPECT_EQ(listed_uris(server), (std::vector<std::string>{"quirelet://document", "quirelet://commands"}));
  fixtures::open_in(server.session, fixtures::letter_pages(50), "fifty.pdf");
  fixtures::open_in(server.session, fixtures::letter_pages(51), "more.pdf");
  const std::vector<std::string> uris = listed_uris(server);
  // The 50-page document gives 52 entries: info, text and one image per page. The 51-page one
  // gives only info and text, so 50 is the largest page count that still gets image entries. The
  // last 2 are the session-wide addresses.
  ASSERT_EQ(uris.size(), 52u + 2u + 2u);
  // Entries are grouped by document in id order: 0 to 51 belong to document 1, then 52 and 53 to
  // document 2.
  EXPECT_EQ(uris[0], "quirelet://doc/1/info");
  EXPECT_EQ(uris[2], "quirelet://doc/1/page/1/image");
  EXPECT_EQ(uris[51], "quirelet://doc/1/page/50/image");
  EXPECT_EQ(uris[52], "quirelet://doc/2/info");
  EXPECT_EQ(uris[53], "quirelet://doc/2/text");
  const Json first = mcp_list_resources(server)["resources"][2];
  EXPECT_EQ(first,
            (Json{{"mimeType", "image/png"}, {"name", "fifty.pdf, page 1"}, {"uri", "quirelet://doc/1/page/1/image"}}));
  const Json templates = mcp_resource_templates()["resourceTemplates"];
  ASSERT_EQ(templates.size(), 4u);
  EXPECT_EQ(templates[3]["uriTemplate"], "quirelet://doc/{doc}/page/{page}/image{?dpi}");
}

TEST(McpResources, ReadsRunTheirTools) {
  McpServer server;
  fixtures::open_in(server.session, fixtures::letter_pages(2));

  const Json info = read(server, Json{{"uri", "quirelet://doc/01/info?x=1"}})["result"]["contents"];
  ASSERT_EQ(info.size(), 1u);
  // The address is echoed exactly as asked, with its leading zero and query, although it was
  // resolved to document 1.
  EXPECT_EQ(info[0]["uri"], "quirelet://doc/01/info?x=1");
  EXPECT_EQ(info[0]["mimeType"], "application/json");
  const ToolOutputs doc_info = dispatch_tool(server.session, "doc_info", Json{{"doc", 1}}).value();
  // The expected text comes from running the tool directly on the same session, so this checks the
  // wrapping and not the facts about the document.
  EXPECT_EQ(info[0]["text"], pretty_json(std::get<Json>(doc_info.front())));

  const Json text = read(server, Json{{"uri", "quirelet://doc/1/text"}})["result"]["contents"][0];
  EXPECT_EQ(text["mimeType"], "text/plain");
  // The text of a whole document has a heading above each page; the read of a single page below
  // returns the bare text.
  EXPECT_EQ(text["text"], "Page 1\nPage 1 hello world\n\nPage 2\nPage 2 hello world");
  const Json page = read(server, Json{{"uri", "quirelet://doc/1/page/2/text"}})["result"]["contents"][0];
  EXPECT_EQ(page["text"], "Page 2 hello world");

  const Json session = read(server, Json{{"uri", "quirelet://document"}})["result"]["contents"][0];
  // The session resource is JSON on a single line, unlike the indented text of the info resource.
  EXPECT_EQ(session["text"].get<std::string>().find('\n'), std::string::npos);
  EXPECT_EQ(Json::parse(session["text"].get<std::string>())["documents"].size(), 1u);

  const Json image = read(server, Json{{"uri", "quirelet://doc/1/page/2/image?dpi=36"}})["result"]["contents"][0];
  EXPECT_EQ(image["mimeType"], "image/png");
  EXPECT_EQ(image["uri"], "quirelet://doc/1/page/2/image?dpi=36");
  const ToolOutputs rendered =
      dispatch_tool(server.session, "page_render", Json{{"doc", 1}, {"page", 2}, {"dpi", 36}}).value();
  // Comparing the whole encoded picture shows that the dpi in the address reached the renderer. It
  // relies on equal arguments giving identical PNG bytes.
  EXPECT_EQ(image["blob"], base64_encode(std::get<ToolImage>(rendered.front()).png));
  const Json fallback = read(server, Json{{"uri", "quirelet://doc/1/page/1/image?dpi=abc"}})["result"]["contents"][0];
  // An unreadable dpi is dropped rather than refused, so the matching direct call leaves dpi out
  // and takes the tool's default.
  const ToolOutputs default_dpi = dispatch_tool(server.session, "page_render", Json{{"doc", 1}, {"page", 1}}).value();
  EXPECT_EQ(fallback["blob"], base64_encode(std::get<ToolImage>(default_dpi.front()).png));
}

TEST(McpResources, FailuresAreInvalidParams) {
  McpServer server;
  fixtures::open_in(server.session, fixtures::letter_pages(1));
  EXPECT_EQ(read_error(server, "quirelet://doc/1/info/"), "-32602 unknown resource quirelet://doc/1/info/");
  EXPECT_EQ(read_error(server, "quirelet://doc/4/info"), "-32602 no open document with id 4 (see doc_list)");
  // A dpi of 0 does parse as a number, so it reaches the range check and fails, whereas abc in the
  // test above is ignored.
  EXPECT_EQ(read_error(server, "quirelet://doc/1/page/1/image?dpi=0"), "-32602 dpi must be between 1 and 600");
  EXPECT_EQ(read_error(server, "quirelet://doc/1/page/1/image?dpi=inf"),
            read_error(server, "quirelet://doc/1/page/1/image?dpi=nan"));
  // Only the fact of failure is fixed here, not the wording for a page past the end.
  EXPECT_NE(read_error(server, "quirelet://doc/1/page/9/image"), "no error");
  // Null params, params that are no object, a uri that is no string and a missing uri all get the
  // same answer.
  for (const Json& params : {Json(nullptr), Json(3), Json{{"uri", 5}}, Json::object()}) {
    const Json reply = read(server, params);
    EXPECT_EQ(reply["error"]["message"], "resources/read needs a uri") << params;
    EXPECT_EQ(reply["error"]["code"], -32602);
  }
}

TEST(McpResources, JoinedPageTexts) {
  const Json two = Json::parse(R"({"pages":[{"page":1,"text":"A"},{"page":2,"text":"B"}]})");
  EXPECT_EQ(join_page_texts(two, false), "A\n\nB");
  EXPECT_EQ(join_page_texts(two, true), "Page 1\nA\n\nPage 2\nB");
  // An entry without text, or with text that is not a string, counts as empty but still takes its
  // place, so two of them leave just the separator.
  EXPECT_EQ(join_page_texts(Json::parse(R"({"pages":[{},{"text":3}]})"), false), "\n\n");
  // A page value that is not a number is written as its JSON text, quotes included. The newline
  // after the heading stays even when no text follows.
  EXPECT_EQ(join_page_texts(Json::parse(R"({"pages":[{"page":"x"}]})"), true), "Page \"x\"\n");
  EXPECT_EQ(join_page_texts(Json::parse(R"({"pages":5})"), true), "");
  EXPECT_EQ(make_resource_contents(Json(1)), Json::parse(R"({"contents":[1]})"));
  ToolSession session;
  EXPECT_EQ(call_tool_for_resource(session, "nope", Json::object()).error().message, "unknown tool nope");
}

}  // namespace
}  // namespace quirelet::automation
