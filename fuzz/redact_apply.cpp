// Random marks over random lines of text and a tiny image, applied: afterwards no glyph may stand
// mostly inside a mark, and no pixel of an image still drawn may keep a sample where its centre
// lies inside the mark. What is left is found by a small interpreter of its own that knows only
// the few operators the input is built from, so it does not share the rewriter's mistakes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quirelet/content/content.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/redact/apply.hpp"

namespace {

using namespace quirelet;

// Turns fuzz bytes into a one-page document with lines of text, at most one image and one Redact
// annotation, applies the redaction and traps if what the mark covers is still shown. Bytes 0 to 3
// give the mark, bytes 4 to 35 the text and bytes 36 to 41 the image. The entry point builds the
// page, applies the mark, reads the page contents back and hands the same joined bytes to
// image_leaks and shown_glyphs. Both work out positions in page units for themselves, so a change
// to the operators written here has to be matched in them.
struct Box {
  double x0, y0, x1, y1;
};

// Every glyph 500 units wide; no descriptor, so ascent 0.9 and descent -0.25.
cos::CosDictionary test_font() {
  cos::CosDictionary font;
  font.set("Type", cos::CosObject::new_name("Font"));
  font.set("Subtype", cos::CosObject::new_name("Type1"));
  font.set("BaseFont", cos::CosObject::new_name("Helvetica"));
  font.set("FirstChar", cos::CosObject(32));
  // Ninety-five widths from code 32 on reach code 126, which covers the letters a to z used here.
  // Widths count in thousandths of the font size, and shown_glyphs relies on the 500 when it
  // advances by 0.5 * size, 5 units at size 10.
  cos::CosArray widths(95, cos::CosObject(500));
  font.set("Widths", cos::CosObject(std::move(widths)));
  return font;
}

// Input: four bytes of mark (x, y, width, height, doubled), then chunks of four bytes (kind, x,
// y, length) each giving one line of text shown in one of four ways.
std::string build_content(std::span<const std::uint8_t> chunks) {
  std::string content;
  char letter = 'a';
  // An incomplete last chunk is dropped, and eight lines are the limit because 32 bytes lie
  // between the mark and the image bytes.
  for (std::size_t i = 0; i + 4 <= chunks.size() && i < 4 * 8; i += 4) {
    const int kind = chunks[i] % 4;
    const int x = chunks[i + 1] * 2;
    const int y = chunks[i + 2] * 3;
    const int length = 1 + chunks[i + 3] % 12;
    std::string text;
    for (int k = 0; k < length; ++k) {
      text += letter;
      letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1);
    }
    const std::string place = "BT /F1 10 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td ";
    switch (kind) {
      case 0: content += place + "(" + text + ") Tj ET\n"; break;
      case 1:
        // The negative number moves the next glyph to the right: a length byte of 200 gives nine
        // letters with a gap of 200 / 1000 * 10 = 2 units after the first. With a single letter
        // the second string is empty.
        content += place + "[(" + text.substr(0, 1) + ") -" + std::to_string(chunks[i + 3]) + " (" + text.substr(1) +
                   ")] TJ ET\n";
        break;
      case 2: content += "q 2 0 0 2 0 0 cm " + place + "(" + text + ") Tj ET Q\n"; break;
      // No q surrounds this line, so its character spacing stays in force for later lines until
      // another Tc changes it.
      default: content += place + std::to_string(chunks[i + 3] % 5) + " Tc (" + text + ") Tj ET\n"; break;
    }
  }
  return content;
}

// The boxes of the glyphs the content still shows, for the operators build_content writes and
// the TJ arrays the rewriter makes of them.
std::vector<Box> shown_glyphs(std::span<const std::uint8_t> bytes) {
  std::vector<Box> boxes;
  // Tc and the font size belong to the graphics state: they outlive BT ... ET and q ... Q keeps them.
  double scale = 1, saved_scale = 1, tx = 0, ty = 0, tc = 0, saved_tc = 0, size = 0, saved_size = 0;
  bool in_text = false;
  const auto show = [&](const cos::CosString& string) {
    for (std::size_t k = 0; k < string.bytes.size(); ++k) {
      // The box is worked out in text units and then scaled. At size 10 a glyph at (20, 60) covers
      // x 20 to 25 and y 57.5 to 69; inside the doubling cm it covers x 40 to 50 and y 115 to 138.
      boxes.push_back({tx * scale, (ty - 0.25 * size) * scale, (tx + 0.5 * size) * scale, (ty + 0.9 * size) * scale});
      tx += 0.5 * size + tc;
    }
  };
  for (const content::ContentOperation& op : content::parse_content(bytes)) {
    const auto number = [&](std::size_t i) { return op.operands.at(i).as_number().value_or(0); };
    // A single saved level is enough for the generated content, whose q ... Q pairs do not nest.
    if (op.op == "q") {
      saved_scale = scale;
      saved_tc = tc;
      saved_size = size;
    }
    if (op.op == "Q") {
      scale = saved_scale;
      tc = saved_tc;
      size = saved_size;
    }
    // Only the first matrix entry is kept, which is enough for the plain doubling around text. The
    // cm of a turned image sets the scale to 0, but the Q after the image brings the old value
    // back.
    if (op.op == "cm" && op.operands.size() == 6) scale = number(0) * scale;
    if (op.op == "BT") {
      in_text = true;
      tx = ty = 0;
    }
    if (op.op == "ET") in_text = false;
    if (!in_text) continue;
    if (op.op == "Tf" && op.operands.size() == 2) size = number(1);
    if (op.op == "Tc" && op.operands.size() == 1) tc = number(0);
    if (op.op == "Td" && op.operands.size() == 2) {
      tx += number(0);
      ty += number(1);
    }
    if (op.op == "Tj" && op.operands.size() == 1 && op.operands[0].as_string()) show(*op.operands[0].as_string());
    if (op.op == "TJ" && op.operands.size() == 1 && op.operands[0].as_array()) {
      for (const cos::CosObject& item : *op.operands[0].as_array()) {
        if (const cos::CosString* s = item.as_string()) {
          show(*s);
        } else if (const auto n = item.as_number()) {
          // A positive number moves the pen back, a negative one forward. At size 10, -500
          // advances 5 units, the width of one glyph, so it can fill the place of a removed glyph
          // without shifting those after it.
          tx -= *n / 1000.0 * size;
        }
      }
    }
  }
  return boxes;
}

struct Placement {
  double a, b, c, d, e, f;
};

// Bytes 36 to 41 place an image of up to 8 × 8 gray samples, all non-zero, upright or turned a
// quarter; shorter input draws none.
constexpr std::size_t kImageAt = 36;

std::optional<Placement> image_placement(std::span<const std::uint8_t> data) {
  // All six image bytes have to be there, so 42 bytes is the shortest input with an image. The
  // entry point reads p[5] on the strength of this check.
  if (data.size() < kImageAt + 6) return std::nullopt;
  const std::uint8_t* p = data.data() + kImageAt;
  const double sx = 1 + p[2] % 128;
  const double sy = 1 + p[3] % 128;
  // The turned image covers the same box as the upright one, which is why sx is added to the x
  // offset. With sx 30, sy 50 and an origin of (20, 60), the corner (0, 0) lands on (50, 60) and
  // (1, 1) on (20, 110).
  if (p[4] & 1) return Placement{0, sy, -sx, 0, p[0] * 2.0 + sx, p[1] * 3.0};
  return Placement{sx, 0, 0, sy, p[0] * 2.0, p[1] * 3.0};
}

cos::CosStream test_image(std::uint64_t width, std::uint64_t height) {
  cos::CosDictionary dict;
  dict.set("Type", cos::CosObject::new_name("XObject"));
  dict.set("Subtype", cos::CosObject::new_name("Image"));
  dict.set("Width", cos::CosObject(static_cast<std::int64_t>(width)));
  dict.set("Height", cos::CosObject(static_cast<std::int64_t>(height)));
  dict.set("ColorSpace", cos::CosObject::new_name("DeviceGray"));
  dict.set("BitsPerComponent", cos::CosObject(8));
  std::vector<std::uint8_t> samples(width * height);
  // The top bit keeps every sample non-zero, from 0x80 to at most 0xBF for 64 samples, so
  // image_leaks can take a zero as a blanked sample.
  for (std::size_t k = 0; k < samples.size(); ++k) samples[k] = static_cast<std::uint8_t>(0x80 | k);
  return cos::CosStream::new_flate(std::move(dict), samples);
}

// Every image the content still draws (q, Q, cm and Do only): a sample left non-zero whose
// pixel centre lies inside the mark is a leak.
bool image_leaks(const cos::CosDocument& document, const cos::CosDictionary& xobjects,
                 std::span<const std::uint8_t> bytes, const Box& mark) {
  std::vector<Placement> stack;
  Placement ctm{1, 0, 0, 1, 0, 0};
  for (const content::ContentOperation& op : content::parse_content(bytes)) {
    if (op.op == "q") stack.push_back(ctm);
    if (op.op == "Q" && !stack.empty()) {
      ctm = stack.back();
      stack.pop_back();
    }
    if (op.op == "cm" && op.operands.size() == 6) {
      double m[6];
      for (int k = 0; k < 6; ++k) m[k] = op.operands[static_cast<std::size_t>(k)].as_number().value_or(0);
      // The new matrix goes in front of the current one, so a point passes through it first and
      // then through those set earlier. Swapping the factors would misplace images under nested cm
      // operators.
      ctm = {m[0] * ctm.a + m[1] * ctm.c, m[0] * ctm.b + m[1] * ctm.d,         m[2] * ctm.a + m[3] * ctm.c,
             m[2] * ctm.b + m[3] * ctm.d, m[4] * ctm.a + m[5] * ctm.c + ctm.e, m[4] * ctm.b + m[5] * ctm.d + ctm.f};
    }
    if (op.op != "Do" || op.operands.empty() || !op.operands[0].name()) continue;
    const cos::CosObject* entry = xobjects.get(*op.operands[0].name());
    const cos::ObjectRef image = entry ? document.resolve(*entry) : nullptr;
    // An image that no longer resolves to a stream is not drawn and so cannot leak.
    if (image == nullptr || image->as_stream() == nullptr) continue;
    const auto width = image->as_stream()->dict.get_integer("Width").value_or(0);
    const auto height = image->as_stream()->dict.get_integer("Height").value_or(0);
    const auto samples = image->as_stream()->decode(1 << 20);
    // Samples are indexed below as one byte per pixel, so a stream that does not decode, or is
    // shorter than its own Width and Height ask for, is a failure in itself.
    if (!samples || samples->size() < static_cast<std::size_t>(width * height)) __builtin_trap();
    for (std::int64_t y = 0; y < height; ++y) {
      for (std::int64_t x = 0; x < width; ++x) {
        const double u = (static_cast<double>(x) + 0.5) / static_cast<double>(width);
        // Row 0 is the top of the image while v grows upwards. In an image 4 wide and 2 high,
        // sample (1, 0) has its centre at u 0.375 and v 0.75; placed upright, 30 by 50 at (20,
        // 60), that is the page point (31.25, 97.5).
        const double v = 1 - (static_cast<double>(y) + 0.5) / static_cast<double>(height);
        const double px = ctm.a * u + ctm.c * v + ctm.e;
        const double py = ctm.b * u + ctm.d * v + ctm.f;
        // A centre within rounding of the edge may fall either way.
        const double slack = 1e-6;
        const bool inside =
            mark.x0 + slack < px && px < mark.x1 - slack && mark.y0 + slack < py && py < mark.y1 - slack;
        if (inside && (*samples)[static_cast<std::size_t>(y * width + x)] != 0) return true;
      }
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // The added 1 keeps the mark from being empty when a size byte is 0. Bytes 10, 20, 5 and 4 give
  // a mark from (20, 60) to (31, 69).
  const Box mark{data[0] * 2.0, data[1] * 3.0, data[0] * 2.0 + data[2] * 2.0 + 1, data[1] * 3.0 + data[3] * 2.0 + 1};
  std::string text = build_content(std::span(data + 4, std::min<std::size_t>(size, kImageAt) - 4));
  const std::optional<Placement> placed = image_placement(std::span(data, size));
  if (placed) {
    const Placement& m = *placed;
    // std::to_string writes plain decimals such as 50.000000 and no exponent, which PDF numbers do
    // not allow.
    text += "q " + std::to_string(m.a) + " " + std::to_string(m.b) + " " + std::to_string(m.c) + " " +
            std::to_string(m.d) + " " + std::to_string(m.e) + " " + std::to_string(m.f) + " cm /Im1 Do Q\n";
  }

  cos::CosDocument document = cos::CosDocument::create();
  const std::uint32_t font = document.add_object(test_font());
  const std::uint32_t stream_number = document.add_object(
      cos::CosObject(cos::CosStream::make({}, std::vector<std::uint8_t>(text.begin(), text.end()))));
  cos::CosDictionary annot;
  annot.set("Type", cos::CosObject::new_name("Annot"));
  annot.set("Subtype", cos::CosObject::new_name("Redact"));
  annot.set("Rect", cos::CosObject(cos::CosArray{cos::CosObject(mark.x0), cos::CosObject(mark.y0),
                                                 cos::CosObject(mark.x1), cos::CosObject(mark.y1)}));
  annot.set("IC", cos::CosObject(cos::CosArray{cos::CosObject(0), cos::CosObject(0), cos::CosObject(0)}));
  const std::uint32_t annot_number = document.add_object(std::move(annot));
  cos::CosDictionary fonts;
  fonts.set("F1", cos::CosObject(cos::ObjectId{font, 0}));
  cos::CosDictionary resources;
  resources.set("Font", cos::CosObject(std::move(fonts)));
  if (placed) {
    const std::uint8_t* p = data + kImageAt;
    cos::CosDictionary xobjects;
    xobjects.set("Im1", cos::CosObject(cos::ObjectId{
                            document.add_object(cos::CosObject(test_image(1 + p[5] % 8, 1 + (p[5] >> 3) % 8))), 0}));
    resources.set("XObject", cos::CosObject(std::move(xobjects)));
  }
  cos::CosDictionary page;
  page.set("Type", cos::CosObject::new_name("Page"));
  // Object 1 becomes the page tree node only further down, through replace_object, so both places
  // have to use the same number.
  page.set("Parent", cos::CosObject(cos::ObjectId{1, 0}));
  page.set("MediaBox", cos::CosObject(cos::CosArray{cos::CosObject(0), cos::CosObject(0), cos::CosObject(612),
                                                    cos::CosObject(792)}));
  page.set("Resources", cos::CosObject(std::move(resources)));
  page.set("Contents", cos::CosObject(cos::ObjectId{stream_number, 0}));
  page.set("Annots", cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{annot_number, 0})}));
  const std::uint32_t page_number = document.add_object(std::move(page));
  cos::CosDictionary pages;
  pages.set("Type", cos::CosObject::new_name("Pages"));
  pages.set("Kids", cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{page_number, 0})}));
  pages.set("Count", cos::CosObject(1));
  document.replace_object(1, cos::CosObject(std::move(pages)));

  // An error counts as a failure too, even where the mark touches neither text nor image.
  if (!redact::apply_redactions(document, std::nullopt)) __builtin_trap();
  if (!document.content_sanitized()) __builtin_trap();

  const auto entries = pagetree::flatten_page_tree(document);
  auto contents = redact::read_page_contents(document, entries.at(0).dict, 0);
  if (!contents) __builtin_trap();
  std::vector<std::uint8_t> joined;
  for (std::size_t k = 0; k < contents->entries.size(); ++k) {
    const cos::ObjectRef entry = document.resolve(contents->entries[k]);
    if (entry && entry->dictionary_of() && entry->dictionary_of()->get_name("QZMark") == "Redaction") continue;
    joined.insert(joined.end(), contents->parts[k].begin(), contents->parts[k].end());
    // The line break keeps the last operator of one part from running into the first of the next,
    // as Q and BT would become QBT.
    joined.push_back('\n');
  }
  // The resources are looked up after applying, so that the name in a Do leads to the image the
  // page uses now.
  const cos::ObjectRef page_resources = document.resolve(*entries.at(0).dict.get("Resources"));
  const cos::CosDictionary xobjects =
      page_resources && page_resources->dictionary_of() && page_resources->dictionary_of()->get("XObject")
          ? document.resolve(*page_resources->dictionary_of()->get("XObject"))->dictionary_of()->clone()
          : cos::CosDictionary{};
  if (image_leaks(document, xobjects, joined, mark)) __builtin_trap();
  for (const Box& glyph : shown_glyphs(joined)) {
    const double overlap_x = std::min(glyph.x1, mark.x1) - std::max(glyph.x0, mark.x0);
    const double overlap_y = std::min(glyph.y1, mark.y1) - std::max(glyph.y0, mark.y0);
    // A glyph has to be gone only if more than half its width and more than half its height are
    // covered. With a mark from (20, 60) to (31, 69), a glyph from (19, 57.5) to (24, 69) overlaps
    // by 4 of 5 and 9 of 11.5, so it must not remain. Boxes that lie apart give a negative overlap
    // and pass.
    if (overlap_x > 0.5 * (glyph.x1 - glyph.x0) && overlap_y > 0.5 * (glyph.y1 - glyph.y0)) __builtin_trap();
  }
  return 0;
}
