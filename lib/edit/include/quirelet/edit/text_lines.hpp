#pragma once
// A page's text as the editor sees it: shown texts side by side on one baseline, in one text
// object of one content stream, make a line; consecutive lines of one style, aligned and evenly
// spaced, make a paragraph. Indices stay valid only while the page content is unchanged.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "quirelet/content/geometry.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/edit/content_edits.hpp"
#include "quirelet/edit/edit_error.hpp"
#include "quirelet/edit/text_analysis.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::edit {

struct TextLine {
  std::string text;
  std::string font_resource;
  std::string base_font;
  std::vector<std::size_t> op_indices;
  OperationSpan span;
  OperationSpan text_object_span;
  content::Matrix text_matrix;
  content::Matrix line_matrix;
  double y_scale = 0;
  content::Matrix ctm;
  double baseline_y = 0;
  double start_x = 0;
  std::size_t bt_index = 0;
  Box bbox{};
  double size = 0;
  Rgb3 color{};
  std::size_t stream_index = 0;
  bool bold = false;
  bool italic = false;
  bool fully_mapped = true;
};

struct TextParagraph {
  std::string text;
  std::string font_name;
  std::vector<std::size_t> line_indices;
  Box bbox{};
  double size = 0;
  Rgb3 color{};
  bool bold = false;
  bool italic = false;
};

// The page's own content only: form XObjects are not looked into.
[[nodiscard]] std::expected<std::vector<TextLine>, EditError> analyze_page_lines(const cos::CosDocument& document,
                                                                                 std::uint64_t page_index);

[[nodiscard]] std::vector<TextParagraph> group_lines_into_paragraphs(const std::vector<TextLine>& lines);

[[nodiscard]] std::expected<std::vector<TextParagraph>, EditError> list_page_paragraphs(
    const cos::CosDocument& document, std::uint64_t page_index);

// Left edges, box centres or right edges within max(size, 1) of each other.
[[nodiscard]] bool lines_aligned(const TextLine& previous, const TextLine& line);

// The page's dictionary with its inherited attributes, or PageOutOfRange.
[[nodiscard]] std::expected<pagetree::PageEntry, EditError> page_entry_at(const cos::CosDocument& document,
                                                                          std::uint64_t page_index);

// What the line analysis and the text edits read of a page: its working resources and font
// dictionary, its content entries, the joined content and the operations parsed from it.
struct PageTextContent {
  pagetree::PageEntry page;
  cos::CosDictionary resources;
  cos::CosDictionary fonts;
  std::vector<ContentEntry> entries;
  JoinedLines joined;
  std::vector<content::ContentOperation> operations;
};

// The content read within `limit`, as read_page_content does.
[[nodiscard]] std::expected<PageTextContent, EditError> read_page_text_content(
    const cos::CosDocument& document, std::uint64_t page_index, std::uint64_t limit = cos::kMaxDocumentDecodeLimit);

}  // namespace quirelet::edit
