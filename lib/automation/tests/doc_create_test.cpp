// doc_create: blank documents, argument checks of every source, and the new document's state.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "quirelet/automation/dispatcher.hpp"

namespace quirelet::automation {
namespace {

// Drives doc_create through the dispatcher for blank pages, images and text, and checks both the
// returned summary and the session the tool leaves in the engine. The helper turns a failure into
// an object with an "error" member and otherwise returns the first content item as Json, so tables
// can mix successes and refusals. Within a test all calls share one ToolSession, so successful
// documents pile up in session.engine.sessions in call order. The final size checks depend on
// that: a refused call must add nothing.
Json call(ToolSession& session, const Json& args) {
  const ToolResult result = dispatch_tool(session, "doc_create", args);
  if (!result) return Json{{"error", result.error().text()}};
  return std::get<Json>(result->front());
}

TEST(DocCreate, BlankGivesAnUnsavedLetterPageByDefault) {
  ToolSession session;
  const Json created = call(session, {{"from", "blank"}});
  ASSERT_FALSE(created.contains("error")) << created.dump();
  EXPECT_EQ(created["name"], "Untitled.pdf");
  EXPECT_EQ(created["pages"], 1);
  EXPECT_EQ(created["dirty"], true);
  EXPECT_TRUE(created["path"].is_null());
  // The newest document is at the back of the list; its inspection holds the page sizes that the
  // tool's answer isn't checked for here.
  const auto& page = session.engine.sessions.back().inspection.pages.at(0);
  // Sizes are in points, 72 to the inch: 8.5 × 72 = 612 wide and 11 × 72 = 792 high.
  EXPECT_EQ(page.width, 612);
  EXPECT_EQ(page.height, 792);
  // A document built in memory is refused by doc_close until saved or discarded.
  EXPECT_TRUE(dispatch_tool(session, "doc_close", Json{{"doc", created["doc"]}})
                  .error()
                  .text()
                  .starts_with("the document has unsaved changes"));
}

TEST(DocCreate, BlankCountsAreClampedAndSizesChecked) {
  ToolSession session;
  // The second member is a page count when the call should succeed and a message when it should
  // fail. Counts of 0 and -5 are raised to 1, but 2.5 is refused, not rounded. Sizes aren't
  // clamped: 14400 is accepted while 14401 and 2 are errors. Source names are case-sensitive, so
  // "Blank" is unknown.
  const std::pair<Json, Json> cases[] = {
      {{{"from", "blank"}, {"pages", 0}}, 1},
      {{{"from", "blank"}, {"pages", -5}}, 1},
      {{{"from", "blank"}, {"pages", 3}, {"width", 14400}, {"name", "wide.pdf"}}, 3},
      {{{"from", "blank"}, {"pages", 2.5}}, "pages must be an integer"},
      {{{"from", "blank"}, {"pages", "2"}}, "pages must be an integer"},
      {{{"from", "blank"}, {"width", 2}}, "invalid page size or count"},
      {{{"from", "blank"}, {"height", 14401}}, "invalid page size or count"},
      {{{"from", "blank"}, {"width", "5"}}, "width must be a number"},
      {{{"from", "blank"}, {"name", 4}}, "name must be a string"},
      {{{"from", "Blank"}}, "unknown source Blank"},
      {{{"from", 1}}, "from must be a string"},
  };
  for (const auto& [args, expected] : cases) {
    const Json result = call(session, args);
    if (expected.is_string()) {
      EXPECT_EQ(result["error"], expected) << args.dump();
    } else {
      EXPECT_EQ(result["pages"], expected) << args.dump();
    }
  }
  // Three rows expect a number, so three documents are open; a refused row that still opened one
  // would raise the count.
  EXPECT_EQ(session.engine.sessions.size(), 3U);
  // The row with 14400 is the last that succeeds, so its document is at the back whatever refusals
  // follow it.
  EXPECT_EQ(session.engine.sessions.back().display_name, "wide.pdf");
  EXPECT_EQ(session.engine.sessions.back().inspection.pages.at(0).width, 14400);
}

TEST(DocCreate, ImageAndTextSourcesCheckTheirArgumentsFirst) {
  fixtures::ScratchFolder folder("create");
  folder.write("notes.txt", "hello");
  ToolSession session;
  // This file is deliberately not written, so the path is well formed but can't be read.
  const std::string missing = (folder.path() / "none.png").string();
  // Argument types are checked before files are touched: the dpi row names a.png, which this test
  // doesn't create, and still gets the dpi message. A wrong path type is reported even when inline
  // text is present.
  const std::pair<Json, std::string> cases[] = {
      {{{"from", "text"}}, "text needs `text` or `path`"},
      {{{"from", "text"}, {"text", 3}}, "text must be a string"},
      {{{"from", "text"}, {"text", "x"}, {"path", 3}}, "path must be a string"},
      {{{"from", "images"}, {"dpi", "72"}, {"paths", {"a.png"}}}, "dpi must be a number"},
      {{{"from", "images"}}, "missing argument paths"},
  };
  for (const auto& [args, message] : cases) EXPECT_EQ(call(session, args)["error"], message) << args.dump();
  const Json unreadable = call(session, {{"from", "images"}, {"paths", {missing}}});
  EXPECT_TRUE(unreadable["error"].get<std::string>().starts_with(missing + ": ")) << unreadable.dump();
  EXPECT_TRUE(session.engine.sessions.empty());
}

// A 1 × 1 GIF of one red pixel.
constexpr char kGif[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";

TEST(DocCreate, ImagesAndTextBecomeNamedUnsavedDocuments) {
  fixtures::ScratchFolder folder("create-built");
  const std::string gif(kGif, sizeof kGif - 1);
  // Two dots in the name show that just the last extension is replaced, giving scan.2024.pdf and
  // not scan.pdf.
  folder.write("scan.2024.gif", gif);
  folder.write("b.gif", gif);
  // The form feed gives two pages. The bytes ff and fe can't occur in valid UTF-8, so this also
  // shows that malformed text is still converted.
  folder.write("notes.txt", "first\fsecond \xff\xfe bytes");
  folder.write("fake.png", "not an image");
  const auto at = [&](const char* name) { return (folder.path() / name).string(); };
  ToolSession session;
  // A pages value of 0, the default, marks a row that must fail; name then holds the expected
  // message in place of the document name.
  struct Case {
    Json args;
    std::string name;  // or the error
    int pages = 0;
  };
  // One image lends its name to the document, while several become Images.pdf. Inline text wins
  // over path: none.txt doesn't exist, yet that row succeeds as Text.pdf. An explicit name
  // overrides both. The dpi row must stay the second success, because the width check at the end
  // reads sessions[1].
  const Case cases[] = {
      {{{"from", "images"}, {"paths", {at("scan.2024.gif")}}}, "scan.2024.pdf", 1},
      {{{"from", "images"}, {"paths", {at("scan.2024.gif"), at("b.gif")}}, {"dpi", 36}}, "Images.pdf", 2},
      {{{"from", "images"}, {"paths", Json::array()}}, "no images"},
      {{{"from", "images"}, {"paths", {at("b.gif")}}, {"dpi", 0.5}}, "image DPI must be finite and between 1 and 1200"},
      {{{"from", "images"}, {"paths", {at("b.gif"), at("fake.png")}}},
       "fake.png: use a PNG, JPEG, JPEG 2000, TIFF, GIF or BMP image"},
      {{{"from", "text"}, {"path", at("notes.txt")}}, "notes.pdf", 2},
      {{{"from", "text"}, {"text", "inline"}, {"path", at("none.txt")}}, "Text.pdf", 1},
      {{{"from", "text"}, {"text", "x"}, {"name", "mine.pdf"}}, "mine.pdf", 1},
  };
  std::size_t opened = 0;
  for (const Case& c : cases) {
    const Json result = call(session, c.args);
    if (c.pages == 0) {
      EXPECT_EQ(result["error"], c.name) << c.args.dump();
      continue;
    }
    // Stops at the first failed row, since the later checks on the session list rely on all
    // expected successes having opened.
    ASSERT_FALSE(result.contains("error")) << c.args.dump() << " " << result.dump();
    EXPECT_EQ(result["name"], c.name);
    EXPECT_EQ(result["pages"], c.pages);
    EXPECT_EQ(result["dirty"], true);
    ++opened;
  }
  // Five rows succeed. The fake.png row fails after a readable b.gif, so this also shows that a
  // half-read image list leaves no document behind.
  EXPECT_EQ(session.engine.sessions.size(), opened);
  // The one-pixel picture at 36 pixels per inch is a page of 2 points a side.
  EXPECT_NEAR(session.engine.sessions[1].inspection.pages.at(0).width, 2, 1e-9);
}

}  // namespace
}  // namespace quirelet::automation
