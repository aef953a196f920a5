// Lines of a text box that holds Arabic: paragraph directions, word wrapping with shaped widths,
// and one line ordered by ICU's bidirectional algorithm into standard-font and Arabic-face
// segments. The joining forms, ligatures and mark positions come from the face itself.
#include "quirelet/edit/arabic_text.hpp"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "quirelet/base/utf.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::edit {
namespace {

// These characters steer the ordering but have no shape of their own; shape_bidi_text drops them
// after the runs are known.
bool is_directional_mark(char32_t c) {
  return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  base::for_each_code_point(text, [&](char32_t c) { out.push_back(c); });
  return out;
}

std::string utf8_of(const std::vector<char32_t>& chars) {
  std::string out;
  for (const char32_t c : chars) base::append_utf8(out, c);
  return out;
}

// Gives at least one piece, and keeps empty ones: "a  b" split at spaces gives "a", "" and "b",
// and an empty text gives one empty piece. wrap_text_box needs this to keep blank lines.
std::vector<std::string> split_at(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  while (true) {
    const std::size_t at = text.find(separator);
    pieces.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

// The direction of a paragraph holding Arabic: its first strong character outside isolates.
bool paragraph_right_to_left(const std::vector<char32_t>& chars) {
  int depth = 0;
  for (const char32_t c : chars) {
    switch (u_charDirection(static_cast<UChar32>(c))) {
      case U_FIRST_STRONG_ISOLATE:
      case U_LEFT_TO_RIGHT_ISOLATE:
      case U_RIGHT_TO_LEFT_ISOLATE: ++depth; break;
      case U_POP_DIRECTIONAL_ISOLATE:
        // A pop without an open isolate is ignored, so the depth can't fall below zero and hide
        // later characters.
        if (depth > 0) --depth;
        break;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
        if (depth == 0) return true;
        break;
      case U_LEFT_TO_RIGHT:
        if (depth == 0) return false;
        break;
      case U_BLOCK_SEPARATOR: return false;
      default: break;
    }
  }
  // Without a strong character, for example with digits alone, the paragraph runs left to right.
  return false;
}

bool letter_or_number(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Chooses the face for one character. In a right-to-left run, spaces and punctuation go to the
// Arabic face if it has a glyph for them, so that two Arabic words and the space between them stay
// one piece for shaping. Other letters and digits stay with the standard font.
bool arabic_font_char(char32_t c, bool odd_run) {
  if (in_arabic_ranges(c)) return true;
  if (!odd_run || letter_or_number(c)) return false;
  return fonts::embedded_font_glyph_id(c).has_value();
}

// Swaps paired brackets and quotes for right-to-left runs drawn in a standard font, where an
// opening "(" has to appear as ")".
char32_t mirrored(char32_t c) {
  switch (c) {
    case U'(': return U')';
    case U')': return U'(';
    case U'<': return U'>';
    case U'>': return U'<';
    case U'[': return U']';
    case U']': return U'[';
    case U'{': return U'}';
    case U'}': return U'{';
    case U'\u00AB': return U'\u00BB';
    case U'\u00BB': return U'\u00AB';
    default: return c;
  }
}

struct BidiDeleter {
  void operator()(UBiDi* bidi) const noexcept { ubidi_close(bidi); }
};

// The level runs of the line in visual order: (first character, past the last, odd level).
struct LevelRun {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool odd = false;
};

// ICU counts in UTF-16 units and the callers in characters, so `char_of_unit` maps each unit back
// to its character. Only the lowest bit of `level` is used, as the base direction.
std::vector<LevelRun> visual_runs(const std::vector<char32_t>& chars, std::uint8_t level) {
  std::u16string units;
  std::vector<std::size_t> char_of_unit;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c > 0xFFFF) {
      // A character above U+FFFF becomes a surrogate pair: U+1F600 gives D83D and DE00. Both units
      // map to the same character index.
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      char_of_unit.insert(char_of_unit.end(), 2, i);
    } else {
      // The line is one paragraph: a separator inside it is ordered like a segment separator,
      // which the algorithm treats alike at the end of a line.
      const bool separator = u_charDirection(static_cast<UChar32>(c)) == U_BLOCK_SEPARATOR;
      units.push_back(separator ? u'\u001F' : static_cast<char16_t>(c));
      char_of_unit.push_back(i);
    }
  }
  std::vector<LevelRun> runs;
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UBiDi, BidiDeleter> bidi(ubidi_openSized(static_cast<int32_t>(units.size()), 0, &status));
  ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()),
                static_cast<UBiDiLevel>(level & 1), nullptr, &status);
  // ICU calls do nothing once `status` holds a failure, so this one test covers the opening too.
  // The fallback is a single run over the whole line in the base direction.
  if (U_FAILURE(status)) return {{0, chars.size(), (level & 1) != 0}};
  const int32_t count = ubidi_countRuns(bidi.get(), &status);
  for (int32_t r = 0; r < count && U_SUCCESS(status); ++r) {
    int32_t start = 0;
    int32_t length = 0;
    ubidi_getVisualRun(bidi.get(), r, &start, &length);
    if (length <= 0) continue;
    const UBiDiLevel first = ubidi_getLevelAt(bidi.get(), start);
    // The end is the character of the last unit plus one, not of the unit after it, which may not
    // exist when the run closes the line.
    runs.push_back({char_of_unit[static_cast<std::size_t>(start)],
                    char_of_unit[static_cast<std::size_t>(start + length - 1)] + 1, (first & 1) != 0});
  }
  return runs;
}

}  // namespace

bool in_arabic_ranges(char32_t c) noexcept {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x0870 && c <= 0x08FF) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
}

// Excludes only U+061C, a directional mark inside the Arabic block. Arabic digits and punctuation
// count as letters here, so first_undrawable_char lets them pass too.
bool is_arabic_letter(char32_t c) noexcept {
  return in_arabic_ranges(c) && c != 0x061C;
}

bool holds_arabic_letter(std::string_view text) {
  bool found = false;
  base::for_each_code_point(text, [&](char32_t c) { found = found || is_arabic_letter(c); });
  return found;
}

EditError arabic_font_error(fonts::ArabicFontError error, std::string_view text) {
  switch (error) {
    case fonts::ArabicFontError::FontMissing:
      return EditError::message(
          "Arabic text needs Vellumor's Arabic font, which this build doesn't include (to build it in, set "
          "ORVANE_FONTS_DIR to a orvane-fonts checkout that has an Arab face)");
    case fonts::ArabicFontError::GlyphMissing:
      return EditError::message("the Arabic font can't show \"" + std::string(text) + "\"");
    case fonts::ArabicFontError::TooComplex: break;
  }
  return EditError::message("the Arabic font's glyphs for \"" + std::string(text) + "\" are too complex");
}

// Maps outline errors onto the Arabic font errors, so that both kinds share the wording of the
// overload above.
EditError arabic_font_error(fonts::GlyphOutlineError error, std::string_view text) {
  switch (error) {
    case fonts::GlyphOutlineError::FontUnavailable: return arabic_font_error(fonts::ArabicFontError::FontMissing, text);
    case fonts::GlyphOutlineError::NoGlyph: return arabic_font_error(fonts::ArabicFontError::GlyphMissing, text);
    case fonts::GlyphOutlineError::TooComplex: break;
  }
  return arabic_font_error(fonts::ArabicFontError::TooComplex, text);
}

// Expects a single line and returns its segments from left to right as drawn, with `width` as
// their sum. An empty text gives no segments and width 0. The first piece that can't be shaped
// fails the whole line.
std::expected<ShapedLine, EditError> shape_bidi_text(const AddedItemKind::Text& item, std::string_view text,
                                                     std::uint8_t level) {
  ShapedLine line;
  if (text.empty()) return line;
  const std::vector<char32_t> chars = code_points(text);
  for (const LevelRun& run : visual_runs(chars, level)) {
    // Segments of the run in logical order, then reversed for a right-to-left run.
    std::vector<std::pair<bool, std::vector<char32_t>>> pieces;
    for (std::size_t i = run.begin; i < run.end; ++i) {
      const char32_t c = chars[i];
      // Dropped only now, since visual_runs needed the marks to order the line.
      if (is_directional_mark(c)) continue;
      const bool arabic = arabic_font_char(c, run.odd);
      if (pieces.empty() || pieces.back().first != arabic) pieces.emplace_back(arabic, std::vector<char32_t>{});
      pieces.back().second.push_back(c);
    }
    // Reverses the order of the pieces, not their contents: pieces 1, 2, 3 are drawn as 3, 2, 1.
    // What is inside each piece is dealt with below, by face.
    if (run.odd) std::ranges::reverse(pieces);
    for (auto& [arabic, piece] : pieces) {
      if (!arabic) {
        if (run.odd) {
          // A standard font is drawn left to right, so the characters themselves are turned round
          // and then mirrored: "(-" becomes "-)".
          std::ranges::reverse(piece);
          std::ranges::transform(piece, piece.begin(), mirrored);
        }
        StandardText segment{utf8_of(piece)};
        line.width += standard_family_width(item, segment.text);
        line.segments.emplace_back(std::move(segment));
        continue;
      }
      // An Arabic piece stays in logical order, and the shaper is told the direction instead;
      // joining depends on which letter follows which.
      const std::string segment_text = utf8_of(piece);
      auto clusters = fonts::shape_arabic_run(segment_text, run.odd);
      if (!clusters) return std::unexpected(arabic_font_error(clusters.error(), segment_text));
      // Advances are per unit of font size: 0.5 at size 12 adds 6.
      for (const fonts::ShapedCluster& cluster : *clusters) line.width += cluster.advance * item.size;
      line.segments.emplace_back(ArabicClusters{std::move(*clusters)});
    }
  }
  return line;
}

double estimate_text_box_line_width(bool arabic_paragraph, const AddedItemKind::Text& item,
                                    std::uint8_t direction_level, std::string_view line) {
  if (arabic_paragraph) {
    // A line that can't be shaped is measured with the standard width instead, so wrapping always
    // gets a number and has no error to pass on.
    if (auto shaped = shape_bidi_text(item, line, direction_level)) return shaped->width;
  }
  return standard_family_width(item, line);
}

std::vector<WrappedLine> wrap_text_box(const AddedItemKind::Text& item) {
  const double box_width = std::fabs(item.rect.x1 - item.rect.x0);
  // The limit is at least the font size, so a box 5 wide with size 12 wraps at 12. A size that is
  // not a number leaves the box width alone.
  const double limit = std::isnan(item.size) ? box_width : std::max(box_width, item.size);
  std::vector<WrappedLine> lines;
  for (const std::string& paragraph : split_at(item.text, '\n')) {
    const std::vector<char32_t> chars = code_points(paragraph);
    const bool arabic = std::ranges::any_of(chars, in_arabic_ranges);
    // The direction is settled once per paragraph, and every line broken from it carries the same
    // flag, even a line that holds no Arabic itself.
    const bool rtl = arabic && paragraph_right_to_left(chars);
    const auto width = [&](std::string_view text) {
      return estimate_text_box_line_width(arabic, item, rtl ? 1 : 0, text);
    };
    const double space = width(" ");
    std::string line;
    double line_width = 0;
    for (const std::string& word : split_at(paragraph, ' ')) {
      // The first word is taken without a width test, so a word wider than the limit stands on its
      // own line and is never split.
      if (line.empty()) {
        line = word;
        line_width = width(word);
        continue;
      }
      std::string candidate = line + ' ' + word;
      const double word_width = arabic ? width(word) : 0;
      // With Arabic the widths are added up, which avoids shaping the growing line again for each
      // word; otherwise the whole candidate is measured. With a limit of 50, a line of 30, a space
      // of 3 and a word of 20 make 53, so the word starts a new line of width 20.
      const double candidate_width = arabic ? line_width + space + word_width : width(candidate);
      if (candidate_width > limit) {
        lines.push_back({std::move(line), rtl});
        line = word;
        line_width = arabic ? word_width : width(word);
      } else {
        line = std::move(candidate);
        line_width = candidate_width;
      }
    }
    // The last line is added even when it is empty, so "a\n\nb" gives three lines and an empty
    // text gives one.
    lines.push_back({std::move(line), rtl});
  }
  return lines;
}

}  // namespace quirelet::edit
