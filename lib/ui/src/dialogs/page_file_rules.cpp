/*
 * Works out file names, split previews and page runs from its arguments, keeping no state between
 * calls. split_preview makes two things from one form: a request to hand on and, for the counting
 * modes, a plan used only to count parts. Selected pages and bookmark targets are zero-based,
 * while part ranges and replacement runs are one-based, so code that joins them has to convert.
 */
#include "dialogs/page_file_rules.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "quirelet/engine/new_documents.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

std::string document_stem(std::string_view display_name) {
  // At most one ending is removed: "a.pdf.pdf" gives "a.pdf".
  if (display_name.ends_with(".pdf") || display_name.ends_with(".PDF")) display_name.remove_suffix(4);
  return std::string(display_name);
}

std::string file_name_safe_title(std::string_view title) {
  constexpr std::string_view kKept = " -_.,()";
  std::string safe;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(title.data());
  const auto length = static_cast<std::int32_t>(title.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c = 0;
    // Moves i past one whole character and makes c negative for malformed bytes, which then become
    // an underscore.
    U8_NEXT(bytes, i, length, c);
    // The c < 0x80 test must come before the cast to char: U+2028 would be cut to 0x28 and pass as
    // "(".
    const bool kept = c >= 0 && (u_isalnum(c) || (c < 0x80 && kKept.find(static_cast<char>(c)) != kKept.npos));
    if (kept) {
      safe.append(title.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    } else {
      safe.push_back('_');
    }
  }
  return safe;
}

std::uint64_t split_byte_limit(double megabytes) noexcept {
  const double bytes = megabytes * 1048576.0;
  // Written as a negation so that NaN gives 0 as well, along with zero and negative sizes.
  if (!(bytes > 0)) return 0;
  // As a double this constant rounds to 2 to the power 64, the first value that doesn't fit, and
  // converting such a value to the integer type is undefined. A size of 2.0 passes both tests and
  // gives 2097152.
  if (bytes >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(bytes);
}

namespace {

std::string parts_text(std::size_t parts, std::uint64_t pages) {
  const std::string n = std::to_string(pages);
  if (parts == 1) return ui::fill_placeholders(ui::tr("Creates 1 file from {n} pages."), {{"n", n}});
  const std::string f = std::to_string(parts);
  return ui::fill_placeholders(ui::tr("Creates {f} files from {n} pages."), {{"f", f}, {"n", n}});
}

}  // namespace

std::vector<std::uint64_t> selection_split_points(std::span<const std::uint64_t> selected) {
  std::vector<std::uint64_t> points(selected.begin(), selected.end());
  // unique removes only neighbouring repeats, so the sort has to come first: {4, 0, 2, 4} ends as
  // {2, 4}.
  std::ranges::sort(points);
  const auto [first, last] = std::ranges::unique(points);
  points.erase(first, last);
  std::erase(points, 0);
  return points;
}

SplitPreview split_preview(const SplitForm& form, std::uint64_t page_count, std::span<const std::uint64_t> selected,
                           std::span<const TopBookmark> bookmarks) {
  SplitPreview preview;
  // How many pages fit under a byte limit isn't worked out here, so this mode returns early, with
  // no part count and without the two-part minimum.
  if (form.split_mode == SplitMode::FileSize) {
    preview.text = ui::fill_placeholders(ui::tr("Each file holds as many of the {n} pages as fit."),
                                         {{"n", std::to_string(page_count)}});
    preview.pending = SplitRequest{SplitRequest::MaxBytes{split_byte_limit(form.split_max_mb)}};
    return preview;
  }
  // Each request made whole where it is chosen: GCC 12 took a default request assigned over in
  // the cases for one read before it was written.
  const auto [request, plan] = [&]() -> std::pair<SplitRequest, engine::SplitPlan> {
    switch (form.split_mode) {
      case SplitMode::SelectedPages:
        return {SplitRequest{SplitRequest::Before{{selected.begin(), selected.end()}}},
                engine::AtPages{{selected.begin(), selected.end()}}};
      case SplitMode::Bookmarks: {
        // The bookmark pages feed only the plan counted below; the request names the mode and
        // carries no pages.
        engine::AtPages starts;
        for (const auto& [page, title] : bookmarks) starts.starts.push_back(page);
        return {SplitRequest{SplitRequest::Bookmarks{}}, std::move(starts)};
      }
      // FileSize has already returned above, so only PageCount reaches the return after the
      // switch.
      case SplitMode::FileSize:
      case SplitMode::PageCount: break;
    }
    return {SplitRequest{SplitRequest::Every{form.split_pages_per_file}},
            engine::EveryPages{form.split_pages_per_file}};
  }();
  const std::size_t parts = engine::plan_split_ranges(page_count, plan).size();
  preview.text = parts_text(parts, page_count);
  if (parts >= 2) preview.pending = request;
  return preview;
}

std::vector<std::string> split_part_names(std::string_view stem,
                                          std::span<const std::pair<std::uint64_t, std::uint64_t>> parts,
                                          std::span<const TopBookmark> bookmarks) {
  std::vector<std::string> names;
  std::map<std::string, int> seen;
  for (const auto& [first, last] : parts) {
    // The part's first page is one-based and the bookmark's is zero-based: a bookmark at 4 names
    // the part starting on page 5. With several on one page, the first listed wins.
    const auto bookmark = std::ranges::find_if(bookmarks, [&](const TopBookmark& b) { return b.first + 1 == first; });
    std::string base = std::string(stem);
    if (bookmark != bookmarks.end()) {
      base += " - " + file_name_safe_title(bookmark->second);
    } else if (first == last) {
      base += " (page " + std::to_string(first) + ")";
    } else {
      base += " (pages " + std::to_string(first) + "-" + std::to_string(last) + ")";
    }
    // Counts the name before its ending is added, starting from 0 for a new one: two parts called
    // "Book - Intro" become "Book - Intro.pdf" and "Book - Intro (2).pdf".
    const int uses = ++seen[base];
    names.push_back(uses == 1 ? base + ".pdf" : base + " (" + std::to_string(uses) + ").pdf");
  }
  return names;
}

std::uint64_t last_replacement_start(std::uint64_t count, std::uint64_t replacement_pages) noexcept {
  // Comparing first keeps the unsigned subtraction from wrapping when there are too few
  // replacement pages. With 5 of them and 2 to replace, the highest start is 4, which uses pages 4
  // and 5.
  return replacement_pages < count ? 1 : replacement_pages - count + 1;
}

ReplaceRanges clamp_replace_ranges(ReplaceRanges ranges, std::uint64_t pages,
                                   std::uint64_t replacement_pages) noexcept {
  // Treats an empty document as one page, so the clamps below keep their bounds in order.
  const std::uint64_t n = std::max<std::uint64_t>(pages, 1);
  // The last page goes first because it bounds the first page, and count() is right only once both
  // are settled. With 8 pages, a run of 9 to 12 becomes 8 to 8, a count of 1, and 3 replacement
  // pages then allow a start up to 3.
  ranges.replace_last_page = std::clamp<std::uint64_t>(ranges.replace_last_page, 1, n);
  ranges.replace_first_page = std::clamp<std::uint64_t>(ranges.replace_first_page, 1, ranges.replace_last_page);
  ranges.replace_source_first_page = std::clamp<std::uint64_t>(
      ranges.replace_source_first_page, 1, last_replacement_start(ranges.count(), replacement_pages));
  return ranges;
}

}  // namespace quirelet::gui
