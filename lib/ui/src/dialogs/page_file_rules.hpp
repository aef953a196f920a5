#pragma once
// What the page-file dialogs decide without drawing: the names of extracted and split files, the
// split choices and the parts they would make, and the page runs of a replacement.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quirelet::gui {

// The document's display name without a final ".pdf" or ".PDF" (only these two spellings).
[[nodiscard]] std::string document_stem(std::string_view display_name);

// A bookmark title fit for a file name: letters and digits of any script and " -_.,()" stay,
// every other character becomes "_".
[[nodiscard]] std::string file_name_safe_title(std::string_view title);

enum class SplitMode : std::uint8_t { PageCount = 0, SelectedPages = 1, FileSize = 2, Bookmarks = 3 };

// How a split cuts: every N pages, before listed pages, by size, or at first-level bookmarks.
struct SplitEveryN {
  std::uint64_t count = 1;
};
struct SplitAtPages {
  std::vector<std::uint64_t> starts;  // 0-based
};
struct SplitMaxBytes {
  std::uint64_t bytes = 0;
};
struct SplitAtBookmarks {};
struct SplitRequest {
  using Every = SplitEveryN;
  using Before = SplitAtPages;
  using MaxBytes = SplitMaxBytes;
  using Bookmarks = SplitAtBookmarks;
  std::variant<Every, Before, MaxBytes, Bookmarks> how;
};

// The choices of the Split document dialog, kept for the run.
struct SplitForm {
  SplitMode split_mode = SplitMode::PageCount;
  std::uint64_t split_pages_per_file = 1;
  double split_max_mb = 2.0;
};

// A first-level bookmark: its target page (0-based) and title.
using TopBookmark = std::pair<std::uint64_t, std::string>;

struct SplitPreview {
  std::string text;                     // translated and filled in
  std::optional<SplitRequest> pending;  // what "Split" would do; none leaves it disabled
};

// The byte limit of a size in megabytes: truncated, 0 for a negative size, the largest value for
// one too large.
[[nodiscard]] std::uint64_t split_byte_limit(double megabytes) noexcept;

// Where a split before the selected pages starts new files: the selected zero-based pages in
// ascending order, without the first page, before which no file can start.
[[nodiscard]] std::vector<std::uint64_t> selection_split_points(std::span<const std::uint64_t> selected);

// The preview line and pending request for this frame. Counting modes are pending only when they
// give at least two parts.
[[nodiscard]] SplitPreview split_preview(const SplitForm& form, std::uint64_t page_count,
                                         std::span<const std::uint64_t> selected,
                                         std::span<const TopBookmark> bookmarks);

// File names of split parts (first and last 1-based, inclusive), in part order: a part that
// starts on a bookmark's page is named after the bookmark, others after their pages. Two parts
// that would share a name are told apart by " (2)", " (3)"...
[[nodiscard]] std::vector<std::string> split_part_names(std::string_view stem,
                                                        std::span<const std::pair<std::uint64_t, std::uint64_t>> parts,
                                                        std::span<const TopBookmark> bookmarks);

// The Replace Pages dialog's page runs (1-based, inclusive), kept consistent every frame.
struct ReplaceRanges {
  std::uint64_t replace_first_page = 1;
  std::uint64_t replace_last_page = 1;
  std::uint64_t replace_source_first_page = 1;
  // The pages to replace, and the highest first replacement page that still gives that many.
  [[nodiscard]] std::uint64_t count() const noexcept { return replace_last_page - replace_first_page + 1; }
};
// The last page within 1..pages, the first within 1..the last, the replacement start within 1..the
// last usable.
[[nodiscard]] ReplaceRanges clamp_replace_ranges(ReplaceRanges ranges, std::uint64_t pages,
                                                 std::uint64_t replacement_pages) noexcept;
[[nodiscard]] std::uint64_t last_replacement_start(std::uint64_t count, std::uint64_t replacement_pages) noexcept;

}  // namespace quirelet::gui
