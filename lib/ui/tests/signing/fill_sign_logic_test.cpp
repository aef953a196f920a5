// Fill & Sign without a window: tool ids, typed signatures and initials from a name, where a
// click puts marks, texts, drawn and picture signatures, and the typed signature's picture.
#include "signing/fill_sign_logic.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quirelet/fonts/glyph_outline.hpp"
#include "signing/typed_signature_image.hpp"

namespace quirelet::gui {
namespace {

// The reference points into the operation, which must outlive it. std::get throws for another kind
// of operation, so each use also checks that a comment is being added.
const annot::NewComment& comment_of(const engine::EditOperation& op) {
  return std::get<engine::EditOperation::AddComment>(op.kind).comment;
}

// A change of case, a trailing space or an added suffix makes an id unknown. For the known ones
// the way back is checked too, so the two functions cannot drift apart.
TEST(FillSignLogic, ToolIdsAreMatchedExactly) {
  const std::pair<std::string_view, std::optional<FillSignTool>> cases[] = {
      {"sign.fill.text", FillSignTool::Text},
      {"sign.fill.line", FillSignTool::Line},
      {"sign.fill.date", FillSignTool::Date},
      {"sign.fill.signature", FillSignTool::Signature},
      {"sign.fill.initials", FillSignTool::Initials},
      {"sign.fill.Initials", std::nullopt},
      {"sign.fill.check ", std::nullopt},
      {"sign.fill.signature.change", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [id, tool] : cases) {
    SCOPED_TRACE(id);
    EXPECT_EQ(FillSignTool::from_tool_id(id), tool);
    // Without a tool there is nothing to turn back into an id.
    if (tool) {
      EXPECT_EQ(fill_sign_tool_id(*tool), id);
    }
  }
}

TEST(FillSignLogic, TypedSignaturesAndInitialsComeFromTheName) {
  struct Case {
    bool initials;
    std::string_view name;
    std::string_view text;
  };
  // Initials take the first character of each word in the case it was typed. Only whitespace
  // separates words, so "north-east Wind" gives "nW". A signature keeps the whole name and loses
  // just the spaces at its ends.
  const Case cases[] = {
      {true, "  blue   river  ", "br"},
      {true, "north-east Wind", "nW"},
      {true, "", ""},
      {true, "\xC3\x89mile\xC2\xA0Zola\xE3\x80\x80x", "\xC3\x89Zx"},  // no-break and ideographic spaces split
      {false, " \t Ada Lovelace \xE2\x80\x83", "Ada Lovelace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SignaturePad pad = typed_signature(c.name, c.initials);
    EXPECT_EQ(pad.typed, c.text);
    EXPECT_EQ(pad.initials, c.initials);
    // A pad made from a name starts in typed mode, as a new value and not a change of a saved one.
    EXPECT_FALSE(pad.draw || pad.use_image || pad.changing);
    EXPECT_TRUE(pad.strokes.empty());
  }
}

// One pad can hold a text, strokes and a picture at once, and the mode flags decide which is
// saved: the picture flag goes before the drawing flag, and the text is used when neither is set.
TEST(FillSignLogic, ThePadGivesTheValueItsModeShows) {
  SignaturePad pad = typed_signature("x", false);
  // The spaces stay in the pad and are removed only when the value is built.
  pad.typed = "  Ann  ";
  pad.strokes = {{{0, 0}, {1, 1}}};
  auto typed = build_saved_signature(pad);
  ASSERT_TRUE(typed);
  EXPECT_EQ(std::get<ui::SignatureMarkKind::Typed>(*typed).text, "Ann");
  pad.draw = true;
  ASSERT_TRUE(build_saved_signature(pad));
  // The text is still in the pad but no longer counts.
  EXPECT_EQ(std::get<ui::SignatureMarkKind::Drawn>(*build_saved_signature(pad)).strokes, pad.strokes);
  // The image mode without a picture has nothing to save, whatever else the pad holds.
  pad.use_image = true;
  // It does not fall back to the strokes or the text, because that would save something the pad is
  // not showing.
  EXPECT_FALSE(build_saved_signature(pad));
  // The byte buffers are empty: building the value needs a picture to be present and does not look
  // inside it.
  pad.image = ui::SignatureImage{{}, {}, 3, 2};
  ASSERT_TRUE(build_saved_signature(pad));
  EXPECT_TRUE(std::holds_alternative<ui::SignatureMarkKind::Image>(*build_saved_signature(pad)));
  // A saved value opens the pad in its own mode, as a change of what is saved.
  const SignaturePad back = signature_pad_from_saved(*build_saved_signature(pad), true);
  // The second argument decides between signature and initials, since the saved value does not
  // carry that itself.
  EXPECT_TRUE(back.use_image && back.initials && !back.draw && back.changing);
  const SignaturePad drawn = signature_pad_from_saved(ui::SignatureMarkKind::Drawn{pad.strokes}, false);
  EXPECT_TRUE(drawn.draw && !drawn.use_image && drawn.strokes == pad.strokes);
}

TEST(FillSignLogic, MarksAreCentredOnTheClick) {
  struct Case {
    std::uint8_t shape;
    double half_width, half_height;
  };
  // Shape 3 is wide and low, 36 by 4, while the others are 12 by 12. Clicked at (100, 200), it
  // runs from (82, 198) to (118, 202).
  for (const Case& c : {Case{0, 6, 6}, Case{1, 6, 6}, Case{2, 6, 6}, Case{3, 18, 2}}) {
    // The cast prints a number; a stream would show a std::uint8_t as a character.
    SCOPED_TRACE(int(c.shape));
    const auto op = mark_operation(2, {100, 200}, c.shape, "Ann");
    const annot::NewComment& comment = comment_of(op);
    const auto& mark = std::get<annot::Mark>(comment.kind);
    EXPECT_EQ(mark.shape, c.shape);
    EXPECT_EQ(mark.corner1, (annot::Point{100 - c.half_width, 200 - c.half_height}));
    EXPECT_EQ(mark.corner2, (annot::Point{100 + c.half_width, 200 + c.half_height}));
    EXPECT_EQ(comment.page, 2u);
    EXPECT_EQ(comment.author, "Ann");
    EXPECT_EQ(comment.color, (annot::RgbColor{0, 0, 0}));
    EXPECT_EQ(comment.width, 1.5);
  }
}

TEST(FillSignLogic, TypedTextHangsFromItsAnchorAndWraps) {
  // A short text is 40 wide, one line of 12 plus 6.
  const annot::Box short_box = fill_text_box({50, 700}, "Hi");
  // The anchor is the top left corner and y grows upwards, so the box runs down from 700 to 700 -
  // 18 = 682. "Hi" needs less than 40, so the smallest width applies.
  EXPECT_EQ(short_box, (annot::Box{50, 682, 90, 700}));
  // Two lines of text make two lines.
  EXPECT_DOUBLE_EQ(fill_text_box({0, 100}, "first line\nsecond").y0, 100 - 30);
  // A long text stops at 300 wide and wraps onto more lines.
  std::string long_text;
  for (int i = 0; i < 30; ++i) long_text += "word ";
  const annot::Box wide = fill_text_box({0, 500}, long_text);
  EXPECT_DOUBLE_EQ(wide.x1, 300);
  // Only a lower bound, at least three lines, because where the text wraps depends on the widths
  // of its letters.
  EXPECT_GE(500 - wide.y0, 3 * 12 + 6);
  const auto op = new_text_box_operation(0, {10, 20}, "Hello", "Ann");
  const annot::NewComment& comment = comment_of(op);
  EXPECT_EQ(comment.contents, "Hello");
  EXPECT_EQ(comment.width, 0);
  const auto& typewriter = std::get<annot::Typewriter>(comment.kind);
  EXPECT_EQ(typewriter.font_size, 10);
  // The comment takes its right edge from fill_text_box, so the box measured beforehand and the
  // one placed agree.
  EXPECT_EQ(typewriter.corner2, (annot::Point{fill_text_box({10, 20}, "Hello").x1, 20}));
}

// The pad is 150 points wide on the page. Along the pad's x axis the click is the starting edge,
// and only across it are the strokes centred.
TEST(FillSignLogic, DrawnSignaturesAreCentredOnTheClickAndTurnWithThePage) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  // One point: the 7.5-point floor height puts it 3.75 below the click.
  auto single = place_drawn_strokes({{{0.5F, 0.2F}}}, {100, 100}, 0);
  ASSERT_TRUE(single);
  ASSERT_EQ(single->size(), 1u);
  // 0.5 of 150 points is 75 to the right of the click.
  EXPECT_NEAR((*single)[0][0].x, 175, 1e-4);
  EXPECT_NEAR((*single)[0][0].y, 96.25, 1e-4);
  // A stroke 0.2 high spans 30 points centred on the click; on a page turned by 90 the pad's x
  // runs up the page.
  const std::vector<ui::SignatureStroke> strokes = {{{0, 0}, {1, 0.2F}}, {}, {{kNan, 0.1F}}};
  // A turn by 90 maps (x, y) to (-y, x) around the click: (0, -15) becomes (15, 0) and (150, 15)
  // becomes (-15, 150). The other rows repeat that turn.
  const struct {
    std::uint32_t rotation;
    annot::Point first, last;
  } cases[] = {
      {0, {0, -15}, {150, 15}}, {90, {15, 0}, {-15, 150}}, {180, {0, 15}, {-150, -15}}, {270, {-15, 0}, {15, -150}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    const auto placed = place_drawn_strokes(strokes, {0, 0}, c.rotation);
    ASSERT_TRUE(placed);
    ASSERT_EQ(placed->size(), 1u) << "empty and non-finite strokes are dropped";
    ASSERT_EQ((*placed)[0].size(), 2u);
    // The pad's points are floats, so the tolerance is wider than in the tests that work in
    // doubles.
    EXPECT_NEAR((*placed)[0][0].x, c.first.x, 1e-4);
    EXPECT_NEAR((*placed)[0][0].y, c.first.y, 1e-4);
    EXPECT_NEAR((*placed)[0][1].x, c.last.x, 1e-4);
    EXPECT_NEAR((*placed)[0][1].y, c.last.y, 1e-4);
  }
  // When no usable stroke is left there is no value, rather than an empty list that would place an
  // invisible signature.
  EXPECT_FALSE(place_drawn_strokes({{}, {{kNan, kNan}}}, {0, 0}, 0));
  EXPECT_FALSE(place_drawn_strokes({}, {0, 0}, 0));
}

TEST(FillSignLogic, SignaturesPlaceTheSavedKind) {
  render::PageInfo page;
  page.page_box = {0, 0, 612, 792};
  page.width = 612;
  page.height = 792;
  const auto drawn =
      place_signature_operation(0, page, {100, 100}, ui::SignatureMarkKind::Drawn{{{{0, 0}, {1, 0.3F}}}}, false, "A");
  ASSERT_TRUE(drawn);
  EXPECT_TRUE(std::holds_alternative<annot::InkSignature>(comment_of(*drawn).kind));
  EXPECT_EQ(comment_of(*drawn).width, 1.5);
  // A drawn signature without strokes gives no operation, so the caller must expect a click that
  // places nothing.
  EXPECT_FALSE(place_signature_operation(0, page, {100, 100}, ui::SignatureMarkKind::Drawn{}, false, "A"));
  // A typed signature is as high as fits 150 points wide, at most 32 (24 for initials), its
  // left edge at the click and its height centred on it.
  for (const bool initials : {false, true}) {
    SCOPED_TRACE(initials);
    // Measured separately so that the placed rectangle can be compared with it below; the two must
    // agree.
    const auto height = typed_signature_height("Ann Example", initials);
    ASSERT_TRUE(height);
    EXPECT_GT(*height, 0);
    EXPECT_LE(*height, initials ? 24 : 32);
    const auto typed =
        place_signature_operation(0, page, {100, 100}, ui::SignatureMarkKind::Typed{"Ann Example"}, initials, "A");
    ASSERT_TRUE(typed);
    const auto& placed = std::get<annot::PlacedSignature>(comment_of(*typed).kind);
    // Corners may come in either order, so the checks use the smaller x, the mean and the absolute
    // differences.
    EXPECT_NEAR(std::min(placed.corner1.x, placed.corner2.x), 100, 1e-6);
    EXPECT_NEAR((placed.corner1.y + placed.corner2.y) / 2, 100, 1e-6);
    EXPECT_NEAR(std::abs(placed.corner2.y - placed.corner1.y), *height, 1e-6);
    EXPECT_LE(std::abs(placed.corner2.x - placed.corner1.x), 150 + 1e-6);
    // The outline spans its rectangle in fractions 0..1.
    double lo = INFINITY, hi = -INFINITY;
    // The outline is stored relative to its rectangle, so it follows when the rectangle is moved
    // or resized. Both axes share one minimum and one maximum here.
    for (const auto& stroke : placed.outline) {
      for (const auto& p : stroke) lo = std::min({lo, p.x, p.y}), hi = std::max({hi, p.x, p.y});
    }
    EXPECT_NEAR(lo, 0, 1e-9);
    EXPECT_NEAR(hi, 1, 1e-9);
  }
  // A full stop alone would stand 150 high at 150 wide: the cap decides.
  EXPECT_EQ(typed_signature_height(".", false), 32);
  EXPECT_EQ(typed_signature_height(".", true), 24);
  // A blank text has no outline to measure, so it has no height and cannot be placed either.
  EXPECT_FALSE(typed_signature_height("   ", false));
  EXPECT_FALSE(place_signature_operation(0, page, {1, 1}, ui::SignatureMarkKind::Typed{"  "}, false, "A"));
  // A click that is not a finite point is refused before it can reach the document.
  EXPECT_FALSE(place_signature_operation(0, page, {NAN, 1}, ui::SignatureMarkKind::Typed{"Ann"}, false, "A"));
}

// Pictures keep their proportions within 150 points of width and a height of 32, or 24 for
// initials. The left edge is at the click and the height is centred on it, both as seen on the
// turned page.
TEST(FillSignLogic, PictureSignaturesFitTheirLimits) {
  struct Case {
    std::uint32_t width, height, rotation;
    bool initials;
    double x0, y0, x1, y1;  // the bounds, clicked at (100, 100)
  };
  // 300 by 100 stops at 32 high and is 96 wide. 1000 by 100 stops at 150 wide and is 15 high. 600
  // by 100 as initials would be 25 high at full width, so the height decides and the width is 144.
  const Case cases[] = {
      {300, 100, 0, false, 100, 84, 196, 116},      {300, 100, 0, true, 100, 88, 172, 112},
      {1000, 100, 0, false, 100, 92.5, 250, 107.5}, {600, 100, 0, true, 100, 88, 244, 112},
      {300, 100, 90, false, 84, 100, 116, 196},     {300, 100, 180, false, 4, 84, 100, 116},
      {300, 100, 270, false, 84, 4, 116, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.rotation);
    const auto corners = image_signature_corners(c.width, c.height, {100, 100}, c.rotation, c.initials);
    ASSERT_TRUE(corners);
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // Bounds ignore the order of the corners, which is why one turned corner is checked separately
    // afterwards.
    for (const annot::Point& p : *corners) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    EXPECT_NEAR(x0, c.x0, 1e-9);
    EXPECT_NEAR(y0, c.y0, 1e-9);
    EXPECT_NEAR(x1, c.x1, 1e-9);
    EXPECT_NEAR(y1, c.y1, 1e-9);
  }
  // The picture's top-left corner is where the turned page shows its top-left.
  const auto turned = image_signature_corners(300, 100, {0, 0}, 90, false);
  ASSERT_TRUE(turned);
  // Unturned, this corner is at (0, 16), half of 32 above the click. The turn by 90 takes it to
  // (-16, 0).
  EXPECT_NEAR((*turned)[0].x, -16, 1e-9);
  EXPECT_NEAR((*turned)[0].y, 0, 1e-9);
  // A picture without width or height has no proportions to keep.
  EXPECT_FALSE(image_signature_corners(0, 0, {0, 0}, 0, false));
}

TEST(FillSignLogic, TheTextFieldFollowsTheZoomWithinLimits) {
  struct Case {
    std::size_t bytes;
    float zoom, font, width;
  };
  // The font is 10 times the zoom, but at half zoom 5 is raised to 8. Forty bytes are 240 wide at
  // zoom 1; four times that would be 960, and the field stops at 600. An empty text still gets a
  // field 60 wide.
  for (const Case& c : {Case{0, 0.5F, 8, 60}, Case{40, 1, 10, 240}, Case{40, 4, 40, 600}, Case{3, 2, 20, 96}}) {
    SCOPED_TRACE(::testing::Message() << c.bytes << " at " << c.zoom);
    const FillTextFieldSize size = fill_text_field_size(c.bytes, c.zoom);
    EXPECT_FLOAT_EQ(size.font_size, c.font);
    EXPECT_FLOAT_EQ(size.width, c.width);
  }
}

TEST(FillSignLogic, TypedSignaturePicturesAreCentredBlackOnClear) {
  const auto empty = render_typed_signature("", 40, 10);
  // An empty text gives a clear picture of full size, whereas a refused size, such as a width of
  // 5000, gives no pixels. Callers can tell the two apart by the length.
  ASSERT_EQ(empty.size(), 400u);
  EXPECT_TRUE(std::ranges::all_of(empty, [](std::uint32_t p) { return p == 0; }));
  EXPECT_TRUE(render_typed_signature("Ann", 5000, 10).empty());

  constexpr std::uint32_t w = 480, h = 104;
  for (const std::string_view text : {".", "Ann Example"}) {
    SCOPED_TRACE(text);
    const auto pixels = render_typed_signature(text, w, h);
    ASSERT_EQ(pixels.size(), std::size_t{w} * h);
    // The bounds start inside out, so the first black pixel sets them all. x1 and y1 lie one past
    // the last pixel, which makes the differences widths.
    std::uint32_t x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        const std::uint32_t p = pixels[std::size_t{y} * w + x];
        // Just two values are allowed, clear and opaque black, so the bounds below do not depend
        // on a threshold for grey edges.
        ASSERT_TRUE(p == 0 || p == 0xFF000000U) << "no smoothing: " << std::hex << p;
        if (p == 0) continue;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
      }
    }
    // Fails when nothing was drawn, since the bounds would still be inside out.
    ASSERT_LT(x0, x1);
    // Scaled until it fills 95 % of the width or 90 % of the height (its height taken as at
    // least 0.1 em), whichever comes first.
    double bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
    // The expected size is computed from the same outlines the renderer is meant to fill, so the
    // test does not depend on the font's exact shapes.
    for (const auto& contour : fonts::draw_signature_text_outlines(text).contours) {
      for (const auto& p : contour) {
        bx0 = std::min(bx0, p.x), by0 = std::min(by0, p.y), bx1 = std::max(bx1, p.x), by1 = std::max(by1, p.y);
      }
    }
    // For 480 by 104 the limits are 456 and 93.6 pixels. An outline lower than 0.1 em is scaled as
    // if it were 0.1 high, at no more than 936 pixels per em, which keeps a full stop small.
    const double scale = std::min(0.95 * w / std::max(bx1 - bx0, 0.01), 0.9 * h / std::max(by1 - by0, 0.1));
    // Whole pixels can add or lose about one at each edge, hence the tolerance.
    EXPECT_NEAR(double(x1 - x0), (bx1 - bx0) * scale, 2.5);
    EXPECT_NEAR(double(y1 - y0), (by1 - by0) * scale, 2.5);
    // One of the two limits has to be reached, except by a text lower than 0.1 em, which may fill
    // neither.
    EXPECT_TRUE(std::abs(double(x1 - x0) - 0.95 * w) < 3 || std::abs(double(y1 - y0) - 0.9 * h) < 3 || by1 - by0 < 0.1);
    // The ink is centred by its own bounds and not by a baseline, so a full stop also sits in the
    // middle, at (240, 52).
    EXPECT_NEAR(double(x0 + x1) / 2, w / 2.0, 2);
    EXPECT_NEAR(double(y0 + y1) / 2, h / 2.0, 2);
  }
}

}  // namespace
}  // namespace quirelet::gui
