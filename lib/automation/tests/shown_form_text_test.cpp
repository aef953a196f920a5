// The text tools and the redaction search read a form's fields as viewers show them: where the
// form asks viewers to make its appearances, the values are page text, as the `text` command
// reads them (a check box's mark is drawn, not written); where it asks for nothing, the widgets
// without appearances show nothing and nothing is found.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.hpp"
#include "quirelet/testing/unmade_appearances.hpp"

namespace quirelet::automation {
namespace {

using fixtures::call;
using fixtures::open_in;

TEST(ShownFormText, TextToolsReadTheValuesTheFormAsksViewersToDraw) {
  for (const bool need : {true, false}) {
    SCOPED_TRACE(need ? "NeedAppearances true" : "NeedAppearances false");
    ToolSession session;
    const std::uint64_t doc = open_in(session, testing::unmade_appearance_form(need));
    const std::string id = std::to_string(doc);

    const Json extracted = call(session, "text_extract", R"({"doc": )" + id + "}");
    ASSERT_TRUE(extracted.is_object()) << extracted.dump();
    EXPECT_EQ(extracted["pages"][0]["text"], need ? "salad \xCF\x80\xCA\xAC\nRice\nBeans\nCorn\nSoup" : "");

    const Json found = call(session, "text_find", R"({"doc": )" + id + R"(, "query": "Beans"})");
    ASSERT_TRUE(found.is_object()) << found.dump();
    ASSERT_EQ(found["count"], need ? 1 : 0);
    if (need) {
      // Within the list box (50 600 200 680), in the page's displayed space from the top.
      const Json& rect = found["matches"][0]["rects"][0];
      EXPECT_GE(rect[0].get<double>(), 50);
      EXPECT_LE(rect[2].get<double>(), 200);
      EXPECT_GE(rect[1].get<double>(), 792 - 680);
      EXPECT_LE(rect[3].get<double>(), 792 - 600);
    }

    const Json marked = call(session, "redact_mark", R"({"doc": )" + id + R"(, "find": "Soup"})");
    if (need) {
      ASSERT_TRUE(marked.is_object()) << marked.dump();
      EXPECT_EQ(marked["marked"], 1) << marked.dump();
    } else {
      EXPECT_EQ(marked, "error: nothing matched, so nothing was marked");
    }
  }
}

// An edit makes a new state: the text read afterwards is that of the new values.
TEST(ShownFormText, AFilledValueIsReadInItsNewState) {
  ToolSession session;
  const std::uint64_t doc = open_in(session, testing::unmade_appearance_form(true));
  const std::string id = std::to_string(doc);
  ASSERT_EQ(call(session, "text_find", R"({"doc": )" + id + R"(, "query": "Soup"})")["count"], 1);
  const Json filled = call(session, "form_fill", R"({"doc": )" + id + R"(, "values": {"Note": "Stew"}})");
  ASSERT_TRUE(filled.is_object()) << filled.dump();
  EXPECT_EQ(call(session, "text_find", R"({"doc": )" + id + R"(, "query": "Soup"})")["count"], 0);
  EXPECT_EQ(call(session, "text_find", R"({"doc": )" + id + R"(, "query": "Stew"})")["count"], 1);
}

// The pages are read from the session's render source, the bytes the window and page_render
// draw, and read again once that buffer is replaced: bytes made afresh from the file, or a cache
// kept by the file's buffer, would still read the form.
TEST(ShownFormText, ThePagesAreReadFromTheSessionsRenderSource) {
  ToolSession session;
  const std::uint64_t doc = open_in(session, testing::unmade_appearance_form(true));
  const std::string id = std::to_string(doc);
  ASSERT_EQ(call(session, "text_find", R"({"doc": )" + id + R"(, "query": "Soup"})")["count"], 1);

  engine::DocumentSession& document = *session.engine.find(doc);
  const base::SharedBytes file = document.file_bytes;
  document.render_source = base::SharedBytes(quirelet::testing::byte_vector(fixtures::letter_pages(1)));
  EXPECT_EQ(call(session, "text_extract", R"({"doc": )" + id + "}")["pages"][0]["text"], "Page 1 hello world");
  EXPECT_EQ(call(session, "text_find", R"({"doc": )" + id + R"(, "query": "Soup"})")["count"], 0);
  EXPECT_TRUE(document.file_bytes.same_block(file));
}

}  // namespace
}  // namespace quirelet::automation
