#pragma once
// The text a page's content shows, operation by operation: which operation shows it, in which
// font resource, text state and colour, where it lands and what it reads as Unicode. The walk
// draws nothing and never fails: what it cannot read it passes over.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/content/content.hpp"
#include "quirelet/content/geometry.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/fonts/page_font.hpp"

namespace quirelet::edit {

using Box = std::array<double, 4>;  // min x, min y, max x, max y
using Rgb3 = std::array<double, 3>;

struct TextState {
  std::vector<content::ContentOperation> fill_ops;
  std::optional<std::pair<std::string, fonts::SharedPdfFont>> font;
  content::Matrix ctm;
  double font_size = 0;
  double char_spacing = 0;
  double word_spacing = 0;
  double horizontal_scale = 1.0;
  double leading = 0;
  double rise = 0;
};

struct TextStateStack {
  TextState current;
  std::vector<TextState> saved;
};

// A stretch a TJ's numbers move the next glyph on by more than a fifth of the size, which the
// text reads as one space: the text before it ends at byte `text_end` and resumes at `text_resume`
// (past that space); `from_x` and `to_x` are where the glyphs before it end and after it start,
// on the same axis as start_x and end_x.
struct ShownGap {
  std::size_t text_end = 0;
  std::size_t text_resume = 0;
  double from_x = 0;
  double to_x = 0;
};

struct ShownText {
  TextState state;
  TextState text_object_state;
  std::string text;
  std::string font_resource;
  std::string base_font;
  std::size_t op_index = 0;
  content::Matrix text_matrix;
  content::Matrix line_matrix;
  std::size_t bt_index = 0;
  Box bbox{};
  double baseline_y = 0;
  double start_x = 0;
  double end_x = 0;
  std::size_t text_object = 0;
  double size = 0;
  bool bold = false;
  bool italic = false;
  bool fully_mapped = true;
  std::vector<ShownGap> gaps;  // in the order shown
};

struct XObjectCall {
  std::string name;
  std::size_t op_index = 0;
  TextState state;
};

// What a text line needs to be drawn again in the same state.
struct OperationSpan {
  std::vector<content::ContentOperation> fill_ops;
  std::optional<std::string> font_resource;
  double font_size = 0;
  double char_spacing = 0;
  double word_spacing = 0;
  double horizontal_scale = 1.0;
  double leading = 0;
  double rise = 0;
};

// One element of a page's /Contents as written and its decoded bytes (empty when it is not a
// stream or cannot be decoded).
struct ContentEntry {
  cos::CosObject entry;
  std::vector<std::uint8_t> bytes;
};

[[nodiscard]] std::vector<ShownText> analyze_page_text(const cos::CosDocument& document,
                                                       const std::vector<content::ContentOperation>& operations,
                                                       const cos::CosDictionary& font_dictionary,
                                                       fonts::FontCache& cache, TextStateStack& stack,
                                                       std::vector<XObjectCall>* calls = nullptr);

// The page's content streams, each decoded within `limit` (empty when it does not decode): a
// feature that rewrites content reads with the document limit, one that only reads it with
// pagetree::kContentReadLimit.
[[nodiscard]] std::vector<ContentEntry> read_page_content(const cos::CosDocument& document,
                                                          const cos::CosDictionary& page,
                                                          std::uint64_t limit = cos::kMaxDocumentDecodeLimit);

[[nodiscard]] OperationSpan copy_operation_span(const TextState& state);

// The RGB colour the last rg, g or k of the list sets; black when there is none.
[[nodiscard]] Rgb3 last_fill_color(const std::vector<content::ContentOperation>& operations);

}  // namespace quirelet::edit
