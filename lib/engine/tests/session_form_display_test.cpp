// A form that asks viewers to make its fields' appearances, open in a session: the pages the
// render service draws show every value, the file's bytes stay as they were read and the
// session is not modified, and after an edit the new value is drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <span>

#include "quirelet/engine/engine.hpp"
#include "quirelet/render/render_document.hpp"
#include "quirelet/testing/testing.hpp"
#include "quirelet/testing/unmade_appearances.hpp"

namespace quirelet::engine {
namespace {

namespace testing = quirelet::testing;

// The page as the session's render source draws it at one pixel a point.
std::vector<std::uint8_t> drawn_page(const DocumentSession& session) {
  auto document = render::RenderDocument::open(session.render_source, session.render_options);
  const render::RenderResult drawn = document.run_job(render::RenderRequest{});
  EXPECT_FALSE(drawn.error) << *drawn.error;
  std::vector<std::uint8_t> rgba(drawn.pixels.size() * 4);
  if (!rgba.empty()) std::memcpy(rgba.data(), drawn.pixels.data(), rgba.size());
  return rgba;
}

std::size_t dark_in(const std::vector<std::uint8_t>& rgba, std::string_view field) {
  for (const testing::ValueBox& value : testing::kValueBoxes)
    if (value.field == field) return testing::dark_pixels_in(rgba, 612, 1.0, value.box);
  ADD_FAILURE() << "no box for " << field;
  return 0;
}

TEST(SessionFormDisplay, ValuesAreDrawnWithoutChangingTheFile) {
  for (const bool need : {true, false}) {
    SCOPED_TRACE(need ? "NeedAppearances true" : "NeedAppearances false");
    const std::string file = testing::unmade_appearance_form(need);
    Engine engine;
    const auto id = engine.open_bytes("form.pdf", base::SharedBytes(testing::byte_vector(file)), std::nullopt);
    ASSERT_TRUE(id) << id.error().describe();
    const DocumentSession& session = *engine.find(*id);
    EXPECT_FALSE(session.modified);
    EXPECT_EQ(std::string(session.file_bytes.span().begin(), session.file_bytes.span().end()), file);
    const auto saved = engine.document_bytes(*id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::string(saved->span().begin(), saved->span().end()), file);
    EXPECT_EQ(session.render_source.same_block(session.file_bytes), !need);

    const std::vector<std::uint8_t> page = drawn_page(session);
    for (const testing::ValueBox& value : testing::kValueBoxes) {
      SCOPED_TRACE(value.field);
      if (need)
        EXPECT_GT(dark_in(page, value.field), 20u);
      else
        EXPECT_EQ(dark_in(page, value.field), 0u);
    }
  }
}

TEST(SessionFormDisplay, AnEditedValueIsDrawnInPlaceOfTheOldOne) {
  Engine engine;
  const auto id = engine.open_bytes(
      "form.pdf", base::SharedBytes(testing::byte_vector(testing::unmade_appearance_form(true))), std::nullopt);
  ASSERT_TRUE(id) << id.error().describe();
  const std::size_t before = dark_in(drawn_page(*engine.find(*id)), "Dish");
  const auto cleared = apply_session_edit(engine, *id, EditOperation::FillField{"Dish", forms::FieldValue::Text{""}});
  ASSERT_TRUE(cleared) << cleared.error().describe();
  EXPECT_GT(before, 20u);
  EXPECT_EQ(dark_in(drawn_page(*engine.find(*id)), "Dish"), 0u);
  const auto filled = apply_session_edit(engine, *id, EditOperation::FillField{"Dish", forms::FieldValue::Text{"Tea"}});
  ASSERT_TRUE(filled) << filled.error().describe();
  EXPECT_GT(dark_in(drawn_page(*engine.find(*id)), "Dish"), 20u);
}

}  // namespace
}  // namespace quirelet::engine
