// Text boxes and pictures added through the session: one undo step each with its label, items
// named by their stream, pictures fitted onto the page, and refusals that leave no step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quirelet/edit/added_items.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;

std::string one_page() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
  // This square is the page's own content, so items() must not list it: the tests count just what
  // they add and expect the first added item at index 0.
  pdf.add_stream("", "0 0 1 rg 10 10 50 50 re f");
  return pdf.build("/Root 1 0 R");
}

// Writes the lowest byte first, so 30054 in four bytes becomes 102, 117, 0, 0. The vector must
// already reach to at + bytes, because the index isn't checked.
void put_le(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A 24-bit BMP of one colour.
std::vector<std::uint8_t> bmp(std::uint32_t width, std::uint32_t height) {
  // BMP rows are padded to a multiple of four bytes: a width of 10 needs 30 bytes and takes 32,
  // while a width of 100 needs 300 and takes exactly that.
  const std::uint32_t row = (width * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> out(54 + std::size_t{row} * height, 0);
  out[0] = 'B';
  out[1] = 'M';
  put_le(out, 2, static_cast<std::uint32_t>(out.size()), 4);
  // Pixels start at 54, after the 14-byte file header and the 40-byte info header whose size is
  // written next.
  put_le(out, 10, 54, 4);
  put_le(out, 14, 40, 4);
  put_le(out, 18, width, 4);
  put_le(out, 22, height, 4);
  put_le(out, 26, 1, 2);
  put_le(out, 28, 24, 2);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Each pixel is stored as blue, green, red. Setting just the first byte gives a plain blue,
    // and the padding stays zero.
    for (std::uint32_t x = 0; x < width; ++x) out[54 + std::size_t{y} * row + x * 3] = 200;
  }
  return out;
}

struct Fixture {
  Engine engine;
  std::uint64_t id = 0;
  Fixture() {
    engine.clock = [] { return std::uint64_t{1700000000}; };
    auto opened = engine.open_bytes("doc.pdf", base::SharedBytes(testing::byte_vector(one_page())), std::nullopt);
    EXPECT_TRUE(opened) << opened.error().describe();
    id = opened.value_or(0);
  }
  DocumentSession& session() { return *engine.find(id); }
  std::vector<edit::AddedItem> items() { return edit::read_added_items(*session().document); }
  // Lists the items anew on each call, so an index refers to the document as it is now. An index
  // past the end throws from at().
  AddedItemRef ref(std::size_t index) {
    const auto listed = items();
    return {listed.at(index).page_index, listed.at(index).stream_id.number};
  }
};

// The text goes in unchanged, which lets the refusal test pass in nothing but spaces.
Op text_box(const std::string& text) {
  TextBoxSpec box;
  box.text = text;
  box.rect = {72, 700, 272, 680};
  return Op::AddTextBox{box, 0};
}

TEST(SessionAddedItems, EachEditIsOneLabelledStep) {
  Fixture f;
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, text_box("Hello")));
  ASSERT_TRUE(
      apply_session_edit(f.engine, f.id, Op::AddImage{FitOnPage{}, "a.bmp", base::SharedBytes(bmp(100, 100)), 0}));
  ASSERT_EQ(f.items().size(), 2u);
  const auto image = std::get<edit::AddedItemKind::Image>(f.items()[1].kind);
  // At one point per pixel the 100 by 100 picture is centred on the page: the middle is (306,
  // 396), and 50 to each side gives 256 to 356 and 346 to 446.
  EXPECT_EQ(image.rect, (content::Rect{256, 346, 356, 446}));

  TextBoxSpec changed;
  changed.text = "Changed";
  changed.rect = {72, 600, 272, 580};
  changed.align = edit::TextAlign::Center;
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::EditAddedItem{changed, f.ref(0)}));
  ASSERT_TRUE(
      apply_session_edit(f.engine, f.id, Op::ReplaceAddedImage{"b.bmp", base::SharedBytes(bmp(10, 20)), f.ref(1)}));
  // image is a copy taken before the replacement. The new picture is 10 by 20 and not square, but
  // the old rectangle must stay while the picture reference changes.
  EXPECT_NE(std::get<edit::AddedItemKind::Image>(f.items()[1].kind).image, image.image);
  EXPECT_EQ(std::get<edit::AddedItemKind::Image>(f.items()[1].kind).rect, image.rect);
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::DeleteAddedItem{f.ref(0)}));
  ASSERT_EQ(f.items().size(), 1u);

  std::vector<std::string> labels;
  // The history runs from oldest to newest, so the labels follow the order of the five edits
  // above.
  for (const auto& step : f.session().undo) labels.push_back(step.label);
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Add text", "Add image", "Edit content", "Replace image", "Delete content"}));
  // One undo takes back only the deletion; the text box returns at index 0 with its edited text,
  // not the first one.
  ASSERT_TRUE(f.engine.undo(f.id));
  ASSERT_EQ(f.items().size(), 2u);
  EXPECT_EQ(std::get<edit::AddedItemKind::Text>(f.items()[0].kind).text, "Changed");
}

TEST(SessionAddedItems, RefusalsLeaveNoStep) {
  Fixture f;
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, text_box("Hello")));
  // One reference serves all the cases, which works because a refused edit leaves the item where
  // it was.
  const AddedItemRef text = f.ref(0);
  struct Case {
    Op operation;
    std::string message;
  };
  // The last case names stream 4, which does exist as the page's own content but was never added
  // through the session.
  const std::vector<Case> cases = {
      {text_box("   "), "type some text first"},
      {Op::AddImage{FitOnPage{}, "a.bmp", base::SharedBytes(bmp(4, 4)), 3}, "page 3 does not exist"},
      {Op::ReplaceAddedImage{"a.bmp", base::SharedBytes(bmp(4, 4)), text}, "that item is not an image"},
      {Op::EditAddedItem{edit::AddedItemKind::Image{{0, 0, 50, 50}, {}, {4, 0}}, text},
       "an item can't change between text and image"},
      {Op::DeleteAddedItem{{0, 4}}, "page 1 has no such added item"},
  };
  for (const Case& c : cases) {
    const auto failed = apply_session_edit(f.engine, f.id, c.operation);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().describe(), c.message);
  }
  // The single step and item are the text box from the setup.
  EXPECT_EQ(f.session().undo.size(), 1u);
  EXPECT_EQ(f.items().size(), 1u);
}

}  // namespace
}  // namespace quirelet::engine
