// Line breaking of rich text with the standard metrics: words of styled runs fill lines of the
// box's width, long words break between characters, lines are aligned and joined into runs.
#include <algorithm>
#include <cmath>

#include "layout_numbers.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/xfa/text_layout.hpp"

namespace quirelet::xfa {
namespace {

// Two words share a placed run only if all of these fields are equal, so a new field here also
// splits runs.
struct WordStyle {
  double size = 10;
  StandardTypeface typeface = StandardTypeface::Helvetica;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  friend bool operator==(const WordStyle&, const WordStyle&) = default;
};

// A piece of text that stays on one line; the space that ends it is part of both text and width.
struct Word {
  std::string text;
  WordStyle style;
  double width = 0;
};

struct Line {
  std::vector<Word> words;
  double width = 0;
  // Largest font size on the line, which sets its height and baseline. It starts at the box
  // style's size, so an empty line has a height and smaller runs do not shrink it.
  double max_size = 0;
  // True for the opening line of a paragraph, the only one that takes the indent.
  bool first = true;
  // Left empty when the paragraph names no alignment; the box's own alignment then applies.
  std::optional<XfaHAlign> align;
};

// An unset run setting takes the box style's value, while an explicit No switches off an inherited
// Yes.
bool effective(XfaTriState run, bool inherited) {
  return run == XfaTriState::Unset ? inherited : run == XfaTriState::Yes;
}

// The text as it is measured and shown: breaking spaces become plain spaces, invisible
// characters go, typographic dashes and quotes become their ASCII forms.
std::string normalise_run_text(std::string_view text) {
  // A line feed or tab inside a run therefore ends a word but does not force a new line; only a
  // new paragraph does that.
  std::string out;
  out.reserve(text.size());
  base::for_each_code_point(text, [&](char32_t c) {
    switch (c) {
      case 0x09:
      case 0x0A:
      case 0x0D:
      case 0x2009:
      case 0x2028:
      case 0x2029:
      case 0x202F:
      case 0x3000: out += ' '; return;
      case 0xAD:
      case 0x200B:
      case 0x200C:
      case 0x200D:
      case 0xFEFF: return;
      case 0x2010:
      case 0x2011:
      case 0x2012:
      case 0x2013: out += '-'; return;
      case 0x2018:
      case 0x2019: out += '\''; return;
      default: base::append_utf8(out, c);
    }
  });
  return out;
}

double width_of(std::string_view text, const WordStyle& style) {
  return estimated_text_width(text, style.size, style.typeface, style.bold);
}

// Fills lines greedily. For each paragraph the calls are start_paragraph, add_word per word, then
// end_paragraph; take_lines comes last and empties the breaker.
class LineBreaker {
 public:
  LineBreaker(double avail, double indent, double style_size)
      : avail_(avail), indent_(indent), style_size_(style_size) {}

  // The alignment is kept in the breaker because the lines that follow by wrapping need it as
  // well.
  void start_paragraph(std::optional<XfaHAlign> align) {
    align_ = align;
    current_ = fresh_line(true);
  }

  void add_word(Word word) {
    const double a = room();
    if (current_.width + word.width <= a) {
      append(std::move(word));
    } else if (!current_.words.empty()) {
      // close_line moves current_ away, so a fresh line must replace it before anything is
      // appended. The word is then measured against the full width, as only the first line is
      // indented.
      close_line();
      current_ = fresh_line(false);
      if (word.width > avail_) {
        break_word(word);
      } else {
        append(std::move(word));
      }
    } else {
      // The line is still empty, so moving to another would win nothing but the indent; the word
      // is cut here instead.
      break_word(word);
    }
  }

  // Ends the paragraph; a paragraph without words leaves an empty line unless it is the last.
  void end_paragraph(bool had_words, bool last) {
    // current_ is left moved-from after this; the next start_paragraph replaces it.
    if (!current_.words.empty()) {
      close_line();
    } else if (!had_words && !last) {
      close_line();
    }
  }

  std::vector<Line> take_lines() { return std::move(lines_); }

 private:
  Line fresh_line(bool first) {
    Line line;
    line.max_size = style_size_;
    line.first = first;
    line.align = align_;
    return line;
  }
  // With 100 available and an indent of 20, the first line holds 80 and the following ones 100.
  double room() const { return avail_ - (current_.first ? indent_ : 0); }
  void append(Word word) {
    current_.width += word.width;
    current_.max_size = std::max(current_.max_size, word.style.size);
    current_.words.push_back(std::move(word));
  }
  void close_line() { lines_.push_back(std::move(current_)); }

  // Cuts the word between characters so that each piece fits the room of its line; a single
  // character wider than a line stands alone on it. Widths add up character by character, so
  // a long word costs linear work.
  void break_word(const Word& word) {
    // Expects current_ to hold no words, as chunk_width alone is compared with the room. The last
    // piece stays on the open line, so the next word can follow it.
    std::string chunk;
    std::size_t chars = 0;
    double chunk_width = 0;
    std::size_t last_start = 0;
    const auto bytes = base::byte_view(word.text);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      const std::size_t start = pos;
      base::next_code_point(bytes, pos);
      const std::string_view character(word.text.data() + start, pos - start);
      // Remembers where the newest character begins, so that it can be taken off again if it
      // overflows.
      last_start = chunk.size();
      chunk.append(character);
      ++chars;
      chunk_width += width_of(character, word.style);
      // Needing two characters guarantees that the head is not empty and that the loop moves on.
      // If three characters of width 6 meet a room of 15, the third brings 18: two are closed as a
      // line and the third starts the next one.
      if (chunk_width > room() && chars >= 2) {
        std::string head = chunk.substr(0, last_start);
        const double head_width = width_of(head, word.style);
        append(Word{std::move(head), word.style, head_width});
        close_line();
        current_ = fresh_line(false);
        chunk.assign(character);
        chars = 1;
        chunk_width = width_of(character, word.style);
      }
    }
    if (!chunk.empty()) {
      const double w = width_of(chunk, word.style);
      append(Word{std::move(chunk), word.style, w});
    }
  }

  double avail_;
  double indent_;
  double style_size_;
  std::optional<XfaHAlign> align_;
  Line current_;
  std::vector<Line> lines_;
};

// Words of one run: each closed by the space that ends it.
void split_words(std::string_view text, const WordStyle& style, std::vector<Word>& words) {
  // "to be" gives "to " and "be", and a second space in a row becomes a word of its own. As runs
  // are split separately, a line may also break where one run meets the next.
  std::string current;
  const auto bytes = base::byte_view(text);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    const char32_t c = base::next_code_point(bytes, pos);
    current.append(text.substr(start, pos - start));
    if (c == U' ') {
      const double w = width_of(current, style);
      words.push_back(Word{std::move(current), style, w});
      // A moved-from string has no specified content, so it is cleared before reuse.
      current.clear();
    }
  }
  if (!current.empty()) {
    const double w = width_of(current, style);
    words.push_back(Word{std::move(current), style, w});
  }
}

// Width used for centring and right alignment: one closing space is left out, so that the visible
// text, not the space, meets the edge.
double trimmed_width(const Line& line) {
  if (line.words.empty()) return 0;
  const Word& last = line.words.back();
  double width = line.width;
  if (!last.text.empty() && last.text.back() == ' ') width -= width_of(" ", last.style);
  return std::max(width, 0.0);
}

}  // namespace

// Line breaking, caption widths and underlines all rely on this estimate, so they agree with each
// other. Only Courier is counted directly: 5 characters at size 10 give 5 * 0.6 * 10 = 30. The
// other typefaces scale one set of standard widths by a factor, and italic has no effect.
double estimated_text_width(std::string_view text, double size, StandardTypeface typeface, bool bold) {
  switch (typeface) {
    case StandardTypeface::Helvetica: return fonts::standard_font_text_width(text, size) * (bold ? 1.04 : 1.0);
    case StandardTypeface::Courier: {
      std::size_t count = 0;
      base::for_each_code_point(text, [&](char32_t) { ++count; });
      return static_cast<double>(count) * 0.6 * size;
    }
    default: return fonts::standard_font_text_width(text, size) * (bold ? 0.96 : 0.92);
  }
}

TextLayout layout_rich_text(const std::vector<XfaRichParagraph>& paragraphs, const PlacementRect& box,
                            const ParaStyle& para, const TextStyle& style, const EmbedResolver& resolver) {
  double avail = box.w - para.margin_left - para.margin_right;
  // Written as a negation so that NaN also ends up as 1; margins wider than the box do the same.
  if (!(avail > 1)) avail = 1;
  // A negative indent is treated as none.
  const double indent = para.text_indent > 0 ? para.text_indent : 0;

  LineBreaker breaker(avail, indent, style.size);
  for (std::size_t p = 0; p < paragraphs.size(); ++p) {
    const XfaRichParagraph& paragraph = paragraphs[p];
    breaker.start_paragraph(paragraph.align);
    std::vector<Word> words;
    for (const XfaRichRun& run : paragraph.runs) {
      const WordStyle word_style{detail::clamp_font_size(run.size.value_or(style.size)), style.typeface,
                                 effective(run.bold, style.bold), effective(run.italic, style.italic),
                                 effective(run.underline, style.underline)};
      // An embedded reference is replaced by the text the resolver gives for it; without a
      // resolver it adds no words.
      if (run.embed_ref) {
        split_words(resolver ? resolver(*run.embed_ref) : std::string(), word_style, words);
      } else {
        split_words(normalise_run_text(run.text), word_style, words);
      }
    }
    // Taken before the loop moves the words out. It tells end_paragraph whether the paragraph was
    // blank.
    const bool had_words = !words.empty();
    for (Word& word : words) breaker.add_word(std::move(word));
    breaker.end_paragraph(had_words, p + 1 == paragraphs.size());
  }
  const std::vector<Line> lines = breaker.take_lines();

  // A fixed line height wins over the font; otherwise size 10 gives 11.5.
  const auto line_height = [&](const Line& line) { return para.line_height.value_or(1.15 * line.max_size); };
  double total = 0;
  for (const Line& line : lines) total += line_height(line);
  total += static_cast<double>(paragraphs.size()) * (para.space_above + para.space_below);

  double y = box.y;
  if (para.v_align == XfaVAlign::Middle) {
    // Content taller than the box starts at its top rather than above it. With a box of 100 and a
    // total of 40, Middle moves down by 30 and bottom alignment by 60.
    y += std::max((box.h - total) * 0.5, 0.0);
  } else if (para.v_align != XfaVAlign::Top) {
    y += std::max(box.h - total, 0.0);
  }
  double top = y + para.space_above;

  TextLayout layout;
  layout.height = total;
  const double x0 = box.x + para.margin_left;
  for (const Line& line : lines) {
    const double lh = line_height(line);
    const double bottom = top + lh;
    // Half of the space beyond 0.8 of the size goes below the text, plus 0.08 of the size. At size
    // 10 and height 11.5 this is 1.75 + 0.8, so the baseline lies 2.55 above the line's bottom.
    const double baseline = bottom - 0.5 * std::max(lh - 0.8 * line.max_size, 0.0) - 0.08 * line.max_size;
    // Moved on before the check for words, so that an empty line still takes up its height.
    top = bottom;
    if (line.words.empty()) continue;
    const double ind = line.first ? indent : 0;
    const XfaHAlign align = line.align.value_or(para.h_align);
    // Alignments other than Center and Right keep this left start.
    double x = x0 + ind;
    if (align == XfaHAlign::Center) {
      x += std::max((avail - ind - trimmed_width(line)) * 0.5, 0.0);
    } else if (align == XfaHAlign::Right) {
      x += std::max(avail - ind - trimmed_width(line), 0.0);
    }
    // Neighbouring words of equal style become one run, measured as a whole; x then moves on by
    // that width to where the next style starts.
    for (std::size_t i = 0; i < line.words.size();) {
      const WordStyle& ws = line.words[i].style;
      std::string text;
      std::size_t j = i;
      for (; j < line.words.size() && line.words[j].style == ws; ++j) text += line.words[j].text;
      const double w = width_of(text, ws);
      layout.runs.push_back(PlacedRun{std::move(text),
                                      PlacedFont{ws.size, style.colour, ws.typeface, ws.bold, ws.italic}, ws.underline,
                                      x, baseline});
      x += w;
      i = j;
    }
  }
  return layout;
}

double measure_rich_text_height(const std::vector<XfaRichParagraph>& paragraphs, double width, const ParaStyle& para,
                                const TextStyle& style, const EmbedResolver& resolver) {
  // The height comes from the line total, which does not depend on the box's height, so a box of
  // height 0 will do. A width of 1 or less, or NaN, is taken as 1.
  ParaStyle top = para;
  top.v_align = XfaVAlign::Top;
  return layout_rich_text(paragraphs, PlacementRect{0, 0, width > 1 ? width : 1.0, 0}, top, style, resolver).height;
}

std::vector<XfaRichParagraph> plain_text_paragraphs(std::string_view text) {
  return text_to_paragraphs(text);
}

}  // namespace quirelet::xfa
