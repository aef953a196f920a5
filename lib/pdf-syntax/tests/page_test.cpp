/*
 * Checks a single page and what hangs off it: rotation and boxes, the transform to device space,
 * content bytes, resource lookup and content operators. The box and rotation tests parse a bare
 * dictionary and build the page directly, with inherited values passed in by hand. The content and
 * resource tests need references to resolve, so they build a small file in memory, where objects
 * are numbered from 1 in the order they are added. The last test reads one shared document from
 * several threads.
 */
#include "quirelet/pdf-syntax/page.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "quirelet/pdf-syntax/document.hpp"
#include "typed_fixture.hpp"

namespace quirelet::pdf_syntax {
namespace {

using quirelet::testing::bytes;
using quirelet::testing::PdfBuilder;

// Reads the dictionary without a file behind it, so the text should hold direct values only. Text
// that does not parse is reported as a failure and gives an empty dictionary, so the calling test
// runs on.
SyntaxDict detached_dict(std::string_view text) {
  SyntaxReader reader(bytes(text));
  std::optional<SyntaxDict> dict = reader.read_dict(SyntaxContext::detached(false));
  EXPECT_TRUE(dict.has_value()) << text;
  return dict.value_or(SyntaxDict());
}

// Contents are optional here, which lets the box and rotation cases leave /Contents out.
SyntaxPage page_of(std::string_view dict, const PageAttributes& inherited = {}) {
  std::optional<SyntaxPage> page =
      SyntaxPage::build(detached_dict(dict), inherited, SyntaxResources(), ContentsRequirement::Optional);
  EXPECT_TRUE(page.has_value());
  return std::move(*page);
}

TEST(SyntaxPage, RotationAndBoxes) {
  struct Case {
    std::string_view name, dict;
    // In order: media box, crop box, rotation. The rotation here is in degrees, unlike the
    // expected one below.
    PageAttributes inherited;
    // In quarter turns, 0 to 3: -90 becomes 3, and 450 is a full turn plus 90, so 1.
    std::uint8_t rotation;
    SyntaxRect media, crop;
  };
  const SyntaxRect a4 = kDefaultMediaBox;
  // A value that is present but no multiple of ninety gives 0, while one of the wrong kind counts
  // as absent and lets the inherited 270 through. Each box is inherited by itself: a page with its
  // own media box still takes the inherited crop box.
  const Case cases[] = {
      {"minus ninety", "<< /Rotate -90 >>", {}, 3, a4, a4},
      {"four hundred fifty", "<< /Rotate 450 >>", {}, 1, a4, a4},
      {"not a multiple of ninety", "<< /Rotate 45 >>", {}, 0, a4, a4},
      {"inherited", "<< >>", {std::nullopt, std::nullopt, 180}, 2, a4, a4},
      {"own rotation wins", "<< /Rotate 90 >>", {std::nullopt, std::nullopt, 180}, 1, a4, a4},
      {"rotation of another kind", "<< /Rotate /R >>", {std::nullopt, std::nullopt, 270}, 3, a4, a4},
      {"inherited boxes",
       "<< >>",
       {SyntaxRect{0, 0, 10, 10}, SyntaxRect{1, 1, 5, 5}, std::nullopt},
       0,
       SyntaxRect{0, 0, 10, 10},
       SyntaxRect{1, 1, 5, 5}},
      {"crop box defaults to the chosen media box",
       "<< /MediaBox [0 0 612 792] >>",
       {std::nullopt, SyntaxRect{1, 1, 5, 5}, std::nullopt},
       0,
       SyntaxRect{0, 0, 612, 792},
       SyntaxRect{1, 1, 5, 5}},
      {"own boxes",
       "<< /MediaBox [0 0 612 792] /CropBox [0 0 700 700] >>",
       {},
       0,
       SyntaxRect{0, 0, 612, 792},
       SyntaxRect{0, 0, 700, 700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SyntaxPage page = page_of(c.dict, c.inherited);
    EXPECT_EQ(page.rotation(), c.rotation);
    EXPECT_EQ(page.media_box(), c.media);
    // The crop box is reported as written, even where it overhangs: [0 0 700 700] stays 700 wide
    // on a 612 wide page. Cutting it to the media box shows only in render_transform.
    EXPECT_EQ(page.crop_box(), c.crop);
  }
}

// A missing /Contents refuses the page only under Required. An empty array is enough to satisfy
// it, since the entry is there.
TEST(SyntaxPage, ContentsRequirement) {
  const SyntaxDict dict = detached_dict("<< /Type /Page >>");
  EXPECT_FALSE(SyntaxPage::build(dict, {}, SyntaxResources(), ContentsRequirement::Required).has_value());
  EXPECT_TRUE(SyntaxPage::build(dict, {}, SyntaxResources(), ContentsRequirement::Optional).has_value());
  EXPECT_TRUE(page_from_dict(detached_dict("<< /Contents [] >>"), {}, SyntaxResources(), ContentsRequirement::Required)
                  .has_value());
}

// The device point the transform maps (x, y) to.
std::array<double, 2> apply(const PageMatrix& m, double x, double y) {
  // Entries 0 and 1 are where the x axis goes, 2 and 3 the y axis, 4 and 5 the shift. For the box
  // [10 20 110 220] with y up the shift is (-10, -20), which takes (10, 20) to (0, 0).
  return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

// With `flip` the device origin is the top left corner and y grows downwards; without it y grows
// upwards from the bottom left. A quarter turn swaps the sides, so a 612 by 792 page becomes 792
// by 612 and its far corner lands on (792, 612). In the disjoint case the A4 box starts at (200,
// 200), the larger of the two lower left corners, so that point maps to the bottom left of the
// flipped page, one A4 height down.
TEST(SyntaxPage, RenderTransform) {
  struct Case {
    std::string_view name, dict;
    bool flip;
    std::array<double, 2> from, want;
  };
  const Case cases[] = {
      {"no rotation, y up", "<< /MediaBox [10 20 110 220] >>", false, {10, 20}, {0, 0}},
      {"no rotation, flipped", "<< /MediaBox [10 20 110 220] >>", true, {10, 20}, {0, 200}},
      {"quarter turn flipped, origin", "<< /MediaBox [0 0 612 792] /Rotate 90 >>", true, {0, 0}, {0, 0}},
      {"quarter turn flipped, far corner", "<< /MediaBox [0 0 612 792] /Rotate 90 >>", true, {612, 792}, {792, 612}},
      {"quarter turn, y up", "<< /MediaBox [0 0 612 792] /Rotate 90 >>", false, {0, 0}, {0, 612}},
      {"half turn flipped", "<< /MediaBox [0 0 100 50] /Rotate 180 >>", true, {0, 0}, {100, 0}},
      {"half turn, y up", "<< /MediaBox [0 0 100 50] /Rotate 180 >>", false, {0, 0}, {100, 50}},
      {"three quarters flipped", "<< /MediaBox [0 0 100 50] /Rotate 270 >>", true, {0, 0}, {50, 100}},
      {"three quarters, y up", "<< /MediaBox [0 0 100 50] /Rotate 270 >>", false, {0, 0}, {50, 0}},
      {"crop box cut to the media box",
       "<< /MediaBox [0 0 100 50] /CropBox [-10 -10 500 500] >>",
       true,
       {0, 50},
       {0, 0}},
      {"disjoint crop box falls back to A4 at the larger corner",
       "<< /MediaBox [0 0 100 100] /CropBox [200 200 300 300] >>",
       true,
       {200, 200},
       {0, static_cast<double>(841.8898F)}},
      {"tiny box grows to one point", "<< /MediaBox [0 0 0.5 0.5] >>", true, {0, 0}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::array<double, 2> got = apply(page_of(c.dict).render_transform(c.flip), c.from[0], c.from[1]);
    // Tighter than float precision near 842, which is why the table widens the float 841.8898F
    // instead of writing a double literal.
    EXPECT_NEAR(got[0], c.want[0], 1e-9);
    EXPECT_NEAR(got[1], c.want[1], 1e-9);
  }
}

// Opens a file whose page dictionary is object 3 and gives its content bytes as text, or
// "none" when the page has none.
std::string content_of(std::string_view contents_entry, const std::vector<std::string>& streams) {
  PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  builder.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.add("<< /Type /Page " + std::string(contents_entry) + " >>");
  for (const std::string& stream : streams) {
    // Only the first bar splits, so the data may hold more of them. Each entry needs one, even
    // with no dictionary entries before it, as in "|q".
    const std::size_t split = stream.find('|');
    builder.add_stream(stream.substr(0, split), stream.substr(split + 1));
  }
  const auto xref = testing::open_xref(builder.build("/Root 1 0 R"));
  if (!xref) return "no file";
  // The dictionary reads streams through `xref`, which has to live until the content has been
  // decoded; the text returned is a copy and does not depend on it.
  const std::optional<SyntaxDict> dict = SyntaxContext::bound(*xref).resolve_dict(SyntaxObjectId{3, 0});
  if (!dict) return "no page";
  const std::optional<std::vector<std::uint8_t>> bytes = page_content_bytes(*dict);
  return bytes ? std::string(bytes->begin(), bytes->end()) : "none";
}

TEST(PageContentBytes, SingleStreamsAndArrays) {
  struct Case {
    std::string_view name, entry;
    std::vector<std::string> streams;  // objects 4, 5, ...: "dictionary entries|data"
    std::string_view want;
  };
  // In an array each decoded stream is followed by a space, so "q" and "Q" give "q Q ", while a
  // single stream is given unchanged. A stream that fails adds nothing, not even the space. An
  // empty array yields content of no bytes, which differs from "none".
  const Case cases[] = {
      {"one stream", "/Contents 4 0 R", {"|q Q"}, "q Q"},
      {"two streams", "/Contents [4 0 R 5 0 R]", {"|q", "|Q"}, "q Q "},
      {"a number ends the array", "/Contents [4 0 R 7 5 0 R]", {"|q", "|Q"}, "q "},
      {"a stream that fails to decode is skipped",
       "/Contents [4 0 R 5 0 R]",
       {"/Filter /ASCII85Decode|a~>", "|Q"},
       "Q "},
      {"a single stream that fails to decode", "/Contents 4 0 R", {"/Filter /ASCII85Decode|a~>"}, "none"},
      {"empty array", "/Contents []", {}, ""},
      {"missing", "", {}, "none"},
      {"of another kind", "/Contents 5", {}, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(content_of(c.entry, c.streams), c.want);
  }
}

// A reading of every page once keeps no page's content; once content() has made the bytes,
// a reading shares them instead of decoding again.
TEST(SyntaxPage, AReadingKeepsNoContentUnlessThePageAlreadyHoldsIt) {
  PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  builder.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.add("<< /Type /Page /Contents 4 0 R >>");
  builder.add_stream("", "q Q");
  auto document =
      SyntaxDocument::open(base::SharedBytes(quirelet::testing::byte_vector(builder.build("/Root 1 0 R"))), {});
  ASSERT_TRUE(document.has_value());
  ASSERT_EQ(document->pages().size(), 1U);
  const SyntaxPage& page = document->pages().front();

  // Has to run before content(): that call leaves the bytes in the page, and a later reading then
  // has none of its own.
  const SyntaxPage::ContentRead first = page.read_content();
  ASSERT_TRUE(first.own.has_value()) << "decoded for the reading alone";
  ASSERT_TRUE(first.bytes.has_value());
  EXPECT_EQ(std::string(first.bytes->begin(), first.bytes->end()), "q Q");

  const std::optional<std::span<const std::uint8_t>> held = page.content();
  ASSERT_TRUE(held.has_value());
  const SyntaxPage::ContentRead second = page.read_content();
  EXPECT_FALSE(second.own.has_value());
  ASSERT_TRUE(second.bytes.has_value());
  // Compares addresses, since a second decoding would give equal bytes and go unnoticed.
  EXPECT_EQ(second.bytes->data(), held->data()) << "the page's own bytes";
}

TEST(SyntaxResources, NearerLevelsWinAndMissesFallThrough) {
  PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  builder.add("<< /Type /Pages /Kids [] /Count 0 >>");
  builder.add("<< /ExtGState << /G1 << /LW 1 >> /G2 << /LW 2 >> >> /ColorSpace << /CS /DeviceRGB >> >>");  // 3
  // Object 99 does not exist, so /G2 counts as a miss at this level and the lookup goes on to the
  // page's entry, with /LW 2.
  builder.add("<< /ExtGState << /G1 << /LW 10 >> /G2 99 0 R >> /Pattern 6 0 R >>");  // 4: a form's
  builder.add("<< /Shading << /S 7 >> >>");                                          // 5
  builder.add("<< /P1 /Name >>");                                                    // 6
  const auto xref = testing::open_xref(builder.build("/Root 1 0 R"));
  ASSERT_TRUE(xref);
  const SyntaxContext context = SyntaxContext::bound(*xref);
  const SyntaxResources page(context.resolve_dict(SyntaxObjectId{3, 0}), std::nullopt, context);
  // Stacks the form's dictionary on the page's: a name is looked up in the form first, then in its
  // parent.
  const SyntaxResources form = SyntaxResources::with_context(context.resolve_dict(SyntaxObjectId{4, 0}), page);

  EXPECT_EQ(form.get_ext_gstate(bytes("G1"))->get_i32("LW"), 10) << "the form's own entry";
  EXPECT_EQ(form.get_ext_gstate(bytes("G2"))->get_i32("LW"), 2) << "a reference to a missing object";
  EXPECT_EQ(page.get_ext_gstate(bytes("G1"))->get_i32("LW"), 1);
  EXPECT_TRUE(form.get_color_space(bytes("CS"))->as_name() != nullptr);
  EXPECT_TRUE(form.get_pattern(bytes("P1")).has_value()) << "a resource dictionary given by reference";
  // Object 5 defines /S, but neither level refers to it.
  EXPECT_FALSE(form.get_shading(bytes("S")).has_value());
  // The kind of resource is part of the lookup: /G1 exists, but under /ExtGState.
  EXPECT_FALSE(form.get_xobject(bytes("G1")).has_value());
  EXPECT_FALSE(SyntaxResources().get_font(bytes("F1")).has_value());
  ASSERT_NE(form.parent(), nullptr);
  EXPECT_TRUE(form.parent()->get_color_space(bytes("CS")).has_value());
}

// Several pages with content streams and an inline image each, walked by eight threads at
// once through one shared document; each thread must see what one thread alone sees.
TEST(SyntaxPage, ConcurrentWalksOfOneDocument) {
  constexpr int kPages = 6;
  PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Page i is object 3 + 2i and its content stream 4 + 2i, so page 2 is object 7 with content 8.
  // The loop below must add them in that order for the references to hold.
  for (int i = 0; i < kPages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  builder.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
  for (int i = 0; i < kPages; ++i) {
    builder.add("<< /Type /Page /Contents [" + std::to_string(4 + 2 * i) + " 0 R] >>");
    std::string content;
    for (int k = 0; k <= i * 40; ++k) content += "q 1 0 0 1 " + std::to_string(k) + " 0 cm BI /W 1 /H 1 ID x EI Q\n";
    builder.add_stream("", content);
  }
  auto document =
      SyntaxDocument::open(base::SharedBytes(quirelet::testing::byte_vector(builder.build("/Root 1 0 R"))), {});
  ASSERT_TRUE(document.has_value());
  ASSERT_EQ(document->pages().size(), static_cast<std::size_t>(kPages));

  const auto count_ops = [&document] {
    std::vector<std::size_t> counts;
    for (const SyntaxPage& page : document->pages()) {
      ContentOpIter iter = page.content_ops();
      std::size_t n = 0;
      while (const std::optional<TypedOp> op = iter.next_op()) {
        // The empty list cannot equal the six expected counts, so the failure is reported by the
        // comparison on the main thread.
        if (op->index() == 71) return std::vector<std::size_t>{};  // no Fallback expected
        ++n;
      }
      counts.push_back(n);
    }
    return counts;
  };
  // Sized before the threads start, so each one writes its own slot and the vector never
  // reallocates under them.
  std::vector<std::vector<std::size_t>> results(8);
  {
    // The inner scope joins the threads when this vector is destroyed, before the results are
    // read.
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < results.size(); ++t) threads.emplace_back([&, t] { results[t] = count_ops(); });
  }
  std::vector<std::size_t> want;
  // Four operators a line: 4 for the first page, 164 for the second, 804 for the last.
  for (int i = 0; i < kPages; ++i) want.push_back(4 * static_cast<std::size_t>(i * 40 + 1));
  for (const auto& got : results) EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace quirelet::pdf_syntax
