// Arabic text drawn through Type3 fonts of our own: every distinct shaped cluster of the Arabic
// face becomes one glyph made of filled polygons, mapped back to its characters for extraction,
// and every cluster is placed with its own text matrix, so ligatures, kerning and marks come out
// exactly as the shaper placed them.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>

#include "quirelet/edit/arabic_text.hpp"
#include "quirelet/edit/stamp_resources.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/fonts/type3_fallback.hpp"

namespace quirelet::edit {
namespace {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosObject;

// At most 240 clusters share a font, so their codes 1 to 240 fit in one byte and in the two hex
// digits of a glyph name. Code 0 stays unused.
constexpr std::size_t kClustersPerFont = 240;
// The ceiling is 16 fonts of 240, which is 3840 distinct clusters for one text box.
constexpr std::size_t kMostClusters = 16 * kClustersPerFont;
// Marks the standard font in the same variable that holds a group index. Groups run from 0 to 15
// at most, so the two can't be confused.
constexpr std::size_t kStandardFont = SIZE_MAX;

void append(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Only the low byte counts and the result is two upper-case digits: 10 gives "0A" and 240 gives
// "F0". The buffer has room for both digits and the terminating zero.
std::string hex_byte(std::size_t value) {
  char buffer[4];
  std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned>(value & 0xFF));
  return buffer;
}

// Clusters are the same when their glyphs, offsets, texts and advances are bit for bit the same.
std::string cluster_key(const fonts::ShapedCluster& cluster) {
  std::string key;
  // Each number goes in as its eight raw bytes, so the key is binary and may hold zero bytes.
  // Comparing bits also means that 0.0 and -0.0 give different keys, which costs at most a second
  // glyph.
  const auto put = [&](std::uint64_t v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
  for (const fonts::GlyphPlacement& p : cluster.placements) {
    put(p.glyph);
    put(std::bit_cast<std::uint64_t>(p.x));
    put(std::bit_cast<std::uint64_t>(p.y));
  }
  // Advance and text belong in the key because a font code has one width and one extraction text.
  // Two clusters that look alike but stand for different characters need separate codes.
  put(std::bit_cast<std::uint64_t>(cluster.advance));
  key += cluster.text;
  return key;
}

// A bounding box that grows by union. While `empty` is set, the first widen replaces the zeros
// instead of joining them, so a shape away from the origin isn't stretched back to (0, 0).
// Widening an empty box by (100, 0, 300, 200) and then by (50, -20, 250, 100) gives (50, -20, 300,
// 200).
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty = true;
  void widen(double a, double b, double c, double d) {
    if (empty) {
      *this = {a, b, c, d, false};
      return;
    }
    x0 = std::min(x0, a), y0 = std::min(y0, b), x1 = std::max(x1, c), y1 = std::max(y1, d);
  }
};

// A finished glyph: the content stream bytes that draw it, and the box that its "d1" operator and
// the font's FontBBox are built from.
struct Glyph {
  std::vector<std::uint8_t> procedure;
  Box box;  // glyph space, whole numbers
};

// The procedure of one cluster: its polygons in glyph space (1000 per em).
Glyph cluster_glyph(const fonts::ShapedCluster& cluster, const std::map<std::uint32_t, fonts::GlyphOutline>& outlines) {
  std::string body;
  Box box;
  for (const fonts::GlyphPlacement& placement : cluster.placements) {
    // `at` relies on the caller having loaded an outline for every glyph of the cluster;
    // draw_arabic_text does so before it builds a font.
    const fonts::GlyphOutline& outline = outlines.at(placement.glyph);
    for (const fonts::Contour& contour : outline.contours) {
      // The first point of a contour starts a subpath and the others are joined by straight lines.
      // A point at x 0.5 of a glyph placed at x 0.25 is written as 750.
      for (std::size_t i = 0; i < contour.size(); ++i) {
        body += format_pdf_number((contour[i].x + placement.x) * 1000) + " " +
                format_pdf_number((contour[i].y + placement.y) * 1000) + (i == 0 ? " m\n" : " l\n");
      }
      body += "h\n";
    }
    if (!outline.contours.empty()) {
      // Rounding outwards keeps the box around the whole shape: edges at 12.3 and 500.1 become 12
      // and 501. A box that is too tight could make a viewer clip the glyph.
      box.widen(std::floor((outline.xmin + placement.x) * 1000), std::floor((outline.ymin + placement.y) * 1000),
                std::ceil((outline.xmax + placement.x) * 1000), std::ceil((outline.ymax + placement.y) * 1000));
    }
  }
  Glyph glyph;
  // When no glyph of the cluster has contours, the box is all zeros and the procedure sets a width
  // without painting.
  glyph.box = box.empty ? Box{0, 0, 0, 0, false} : box;
  // "d1" has to be the first operator of the procedure. It gives the advance and the box and
  // declares the glyph a pure shape, so it takes its colour from the "rg" in force where the text
  // is shown.
  std::string head = format_pdf_number(cluster.advance * 1000) + " 0 " + format_pdf_number(glyph.box.x0) + " " +
                     format_pdf_number(glyph.box.y0) + " " + format_pdf_number(glyph.box.x1) + " " +
                     format_pdf_number(glyph.box.y1) + " d1\n";
  append(glyph.procedure, head);
  append(glyph.procedure, body);
  // One "f" fills all contours together by the nonzero winding rule, so an inner contour running
  // the other way leaves a hole. Filling them one by one would close it.
  if (!body.empty()) append(glyph.procedure, "f\n");
  return glyph;
}

// Builds the name from the font's object number and adds a counter while the name is in use,
// either among the existing resources or among those gathered for this box: object 57 gives
// "QZAr57", then "QZAr57_1".
std::string font_resource_name(std::uint32_t number, const CosDictionary& existing,
                               const std::vector<std::pair<std::string, CosObject>>& box_fonts) {
  const auto taken = [&](const std::string& name) {
    return existing.contains(name) ||
           std::ranges::any_of(box_fonts, [&](const auto& entry) { return entry.first == name; });
  };
  std::string name = "QZAr" + std::to_string(number);
  for (std::uint64_t counter = 1; taken(name); ++counter)
    name = "QZAr" + std::to_string(number) + "_" + std::to_string(counter);
  return name;
}

// One Type3 font holding `clusters`; gives its object number.
std::uint32_t add_cluster_font(cos::CosDocument& document, std::span<const fonts::ShapedCluster* const> clusters,
                               const std::map<std::uint32_t, fonts::GlyphOutline>& outlines) {
  CosDictionary procedures;
  // A Differences array starts with a code, and the names after it take that code and the ones
  // following. Starting at 1 ties the name at position i to code i + 1, the same code used for the
  // width and the extraction text.
  CosArray differences{CosObject(1)};
  CosArray widths;
  std::vector<fonts::ByteCodeText> texts;
  // This box starts as not empty, so the origin is part of the font's box whatever the glyphs
  // cover: a lone glyph from x 100 to 300 gives 0 to 300.
  Box font_box{0, 0, 0, 0, false};
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const fonts::ShapedCluster& cluster = *clusters[i];
    const std::size_t code = i + 1;
    const std::string glyph_name = "g" + hex_byte(code);
    Glyph glyph = cluster_glyph(cluster, outlines);
    const std::uint32_t procedure =
        document.add_object(CosObject(cos::CosStream::new_flate(CosDictionary{}, glyph.procedure)));
    procedures.set(glyph_name, CosObject(cos::ObjectId{procedure, 0}));
    differences.push_back(CosObject::new_name(glyph_name));
    // Widths are rounded to whole units, so 0.6124 em becomes 612. The loss can't add up along a
    // line, because draw_arabic_text places each cluster by its exact advance.
    widths.push_back(CosObject(static_cast<double>(std::round(cluster.advance * 1000))));
    // The text may be several characters long, as for a ligature, and is what a reader gets back
    // for this one code.
    texts.push_back({static_cast<std::uint8_t>(code), cluster.text});
    font_box.widen(glyph.box.x0, glyph.box.y0, glyph.box.x1, glyph.box.y1);
  }
  const std::string cmap = fonts::one_byte_to_unicode_cmap(texts);
  const std::uint32_t to_unicode = document.add_object(
      CosObject(cos::CosStream::new_flate(CosDictionary{}, std::vector<std::uint8_t>(cmap.begin(), cmap.end()))));
  CosDictionary descriptor;
  descriptor.set("Type", CosObject::new_name("FontDescriptor"));
  descriptor.set("FontName", CosObject::new_name("Arabic"));
  descriptor.set("FontFamily", CosObject::new_string("Arabic"));
  // Flag value 4 marks the font as symbolic: its glyphs lie outside the standard Latin set.
  descriptor.set("Flags", CosObject(4));
  descriptor.set("ItalicAngle", CosObject(0));
  const std::uint32_t descriptor_number = document.add_object(CosObject(std::move(descriptor)));

  CosDictionary encoding;
  encoding.set("Type", CosObject::new_name("Encoding"));
  encoding.set("Differences", CosObject(std::move(differences)));
  CosDictionary font;
  font.set("Type", CosObject::new_name("Font"));
  font.set("Subtype", CosObject::new_name("Type3"));
  font.set("FontDescriptor", CosObject(cos::ObjectId{descriptor_number, 0}));
  font.set("FontBBox", CosObject(CosArray{CosObject(font_box.x0), CosObject(font_box.y0), CosObject(font_box.x1),
                                          CosObject(font_box.y1)}));
  // The matrix scales by a thousandth, which undoes the factor 1000 applied to the outlines,
  // advances and boxes.
  font.set("FontMatrix", CosObject(CosArray{CosObject(0.001), CosObject(0), CosObject(0), CosObject(0.001),
                                            CosObject(0), CosObject(0)}));
  font.set("FirstChar", CosObject(1));
  font.set("LastChar", CosObject(static_cast<std::int64_t>(clusters.size())));
  font.set("Widths", CosObject(std::move(widths)));
  font.set("Encoding", CosObject(std::move(encoding)));
  font.set("CharProcs", CosObject(std::move(procedures)));
  font.set("ToUnicode", CosObject(cos::ObjectId{to_unicode, 0}));
  return document.add_object(CosObject(std::move(font)));
}

// Counts plain ASCII spaces; other blanks, such as a no-break space, don't take part in
// justification.
std::size_t space_count(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count(text, ' '));
}

}  // namespace

// Shapes all lines, numbers their distinct clusters and loads the outlines before it touches the
// document, `box_fonts` or `content`, so an error returns with all three unchanged. Then it adds
// the fonts and writes a single text object. `standard_font` is a resource name without its slash.
std::expected<void, EditError> draw_arabic_text(cos::CosDocument& document, const AddedItemKind::Text& item,
                                                std::string_view standard_font, const CosDictionary& existing_fonts,
                                                std::vector<std::pair<std::string, CosObject>>& box_fonts,
                                                std::vector<std::uint8_t>& content) {
  const std::vector<WrappedLine> wrapped = wrap_text_box(item);
  std::vector<ShapedLine> shaped;
  for (const WrappedLine& line : wrapped) {
    auto result = shape_bidi_text(item, line.text, line.right_to_left ? 1 : 0);
    if (!result) return std::unexpected(result.error());
    shaped.push_back(std::move(*result));
  }

  // Every distinct cluster once, numbered in order of first appearance.
  std::map<std::string, std::size_t> index_of;
  // These pointers reach into `shaped`, which must therefore stay alive and unchanged until the
  // fonts are built.
  std::vector<const fonts::ShapedCluster*> distinct;
  for (const ShapedLine& line : shaped) {
    for (const ShapedSegment& segment : line.segments) {
      const auto* arabic = std::get_if<ArabicClusters>(&segment);
      if (arabic == nullptr) continue;
      for (const fonts::ShapedCluster& cluster : arabic->clusters) {
        // The number is taken before the push, so it equals the position the cluster then gets in
        // `distinct`. A key seen before inserts nothing and keeps its first number.
        if (index_of.try_emplace(cluster_key(cluster), distinct.size()).second) distinct.push_back(&cluster);
      }
    }
  }
  if (distinct.size() > kMostClusters) {
    return std::unexpected(
        EditError::message("the text uses too many different Arabic glyphs; split it into several boxes"));
  }
  std::map<std::uint32_t, fonts::GlyphOutline> outlines;
  for (const fonts::ShapedCluster* cluster : distinct) {
    for (const fonts::GlyphPlacement& placement : cluster->placements) {
      if (outlines.contains(placement.glyph)) continue;
      // The shaper hands glyphs over as 32-bit numbers; a TrueType face has no id above 16 bits.
      auto outline = placement.glyph > 0xFFFF
                         ? std::expected<fonts::GlyphOutline, fonts::GlyphOutlineError>(
                               std::unexpected(fonts::GlyphOutlineError::NoGlyph))
                         : fonts::arabic_glyph_outline(static_cast<std::uint16_t>(placement.glyph));
      if (!outline) return std::unexpected(arabic_font_error(outline.error(), cluster->text));
      outlines.emplace(placement.glyph, std::move(*outline));
    }
  }

  // Nothing can fail from here on: the fonts go into the document.
  std::vector<std::string> font_names;
  // Clusters are cut into runs of 240, so 500 of them give fonts of 240, 240 and 20. The order of
  // `font_names` follows the runs, which lets index / 240 find the font later.
  for (std::size_t first = 0; first < distinct.size(); first += kClustersPerFont) {
    const std::size_t count = std::min(kClustersPerFont, distinct.size() - first);
    const std::uint32_t number = add_cluster_font(document, std::span(distinct).subspan(first, count), outlines);
    std::string name = font_resource_name(number, existing_fonts, box_fonts);
    // Registering each font at once lets the next round's name check see it.
    box_fonts.emplace_back(name, CosObject(cos::ObjectId{number, 0}));
    font_names.push_back(std::move(name));
  }

  // NaN has to be caught first, since std::clamp would hand it back and it would end up in the
  // colour operator.
  const auto clamp = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
  append(content, "BT " + format_pdf_number(clamp(item.color[0])) + " " + format_pdf_number(clamp(item.color[1])) +
                      " " + format_pdf_number(clamp(item.color[2])) + " rg\n");
  // The corners of the rectangle may come in either order, so left, right and top are sorted out
  // here.
  const double left = std::min(item.rect.x0, item.rect.x1), right = std::max(item.rect.x0, item.rect.x1);
  const double top = std::max(item.rect.y0, item.rect.y1);
  const double box_width = right - left;
  const double s = item.size;
  const std::string size = format_pdf_number(s);
  for (std::size_t i = 0; i < shaped.size(); ++i) {
    const ShapedLine& line = shaped[i];
    // The first baseline lies 0.95 of the size below the top and each further one 1.2 sizes lower.
    // With top 700 and size 10 the baselines are 690.5, 678.5 and so on.
    const std::string baseline = format_pdf_number(top - (1.2 * static_cast<double>(i) + 0.95) * s);
    const std::size_t spaces = space_count(wrapped[i].text);
    double ws = 0;
    double x = left;
    switch (item.align) {
      case TextAlign::Left: break;
      case TextAlign::Center: x = left + (box_width - line.width) * 0.5; break;
      case TextAlign::Right: x = right - line.width; break;
      case TextAlign::Justify:
        // The last line isn't stretched, nor is a line without spaces, which would divide by zero.
        // A box 200 wide with a line of 180 and 4 spaces adds 5 to each space.
        if (spaces > 0 && i + 1 < shaped.size())
          ws = std::max(0.0, box_width - line.width) / static_cast<double>(spaces);
        // Anchors a right-to-left line at the right edge. A stretched line then starts at `left`,
        // while the last one, with no extra spacing, ends up right-aligned.
        if (wrapped[i].right_to_left) x = right - line.width - static_cast<double>(spaces) * ws;
        break;
    }
    // The font in use: an index into font_names, kStandardFont, or none at the start of a line.
    std::optional<std::size_t> current_font;
    for (const ShapedSegment& segment : line.segments) {
      if (const auto* arabic = std::get_if<ArabicClusters>(&segment)) {
        for (const fonts::ShapedCluster& cluster : arabic->clusters) {
          // The lookup can't miss: the same clusters were keyed when `index_of` was filled.
          const std::size_t index = index_of.at(cluster_key(cluster));
          const std::size_t group = index / kClustersPerFont;
          // An empty optional differs from every group, so the first cluster of a line selects its
          // font; later ones do so only when the font changes.
          if (current_font != group) {
            append(content, "/" + font_names[group] + " " + size + " Tf ");
            current_font = group;
          }
          // "Tm" sets an absolute position, so neither the width of the glyph before nor a word
          // spacing left by a standard segment can shift this one.
          append(content, "1 0 0 1 " + format_pdf_number(x) + " " + baseline + " Tm ");
          // Turns the overall number into a code within its font: index 245 is in group 1 and has
          // code 245 - 240 + 1 = 6.
          const std::uint8_t code = static_cast<std::uint8_t>(index - group * kClustersPerFont + 1);
          const std::vector<std::uint8_t> literal = fonts::pdf_literal_string(std::span(&code, 1));
          content.insert(content.end(), literal.begin(), literal.end());
          append(content, " Tj\n");
          // The extra space is added by hand, because "Tw" acts on byte code 32, and here the
          // codes are cluster numbers.
          x += cluster.advance * s + (cluster.text == " " ? ws : 0);
        }
        continue;
      }
      const std::string& text = std::get<StandardText>(segment).text;
      // In the standard font "Tw" does widen the spaces within the string. It is written even when
      // zero, since an earlier line may have left another value in force.
      append(content, "/" + std::string(standard_font) + " " + size + " Tf " + format_pdf_number(ws) + " Tw 1 0 0 1 " +
                          format_pdf_number(x) + " " + baseline + " Tm ");
      const std::vector<std::uint8_t> literal = fonts::pdf_literal_string(fonts::encode_single_byte_text(text));
      content.insert(content.end(), literal.begin(), literal.end());
      append(content, " Tj\n");
      // Makes a following Arabic cluster select its Type3 font again, even if it is the group used
      // before this segment.
      current_font = kStandardFont;
      // Moves on by the same widened spaces that "Tw" produces, so the next segment starts where
      // this one ends.
      x += standard_family_width(item, text) + ws * static_cast<double>(space_count(text));
    }
  }
  append(content, "ET\n");
  return {};
}

}  // namespace quirelet::edit
