// doc_split: an open document cut into several files in a folder, the document left unchanged.
#include <cmath>
#include <filesystem>
#include <limits>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/engine/new_documents.hpp"
#include "quirelet/render/char_properties.hpp"

namespace quirelet::automation {
namespace {

// A megabyte is taken as 1024 times 1024 bytes.
constexpr double kBytesPerMegabyte = 1048576.0;

// The display name without its last extension; a name whose only dot leads stays whole.
std::string split_base_name(const std::string& display_name) {
  // Only the last dot counts: "report.v2.pdf" gives "report.v2", while ".pdf" is kept whole, as
  // cutting it would leave nothing.
  const std::size_t dot = display_name.rfind('.');
  std::string base = (dot == std::string::npos || dot == 0) ? display_name : display_name.substr(0, dot);
  // Only an empty display name gets here empty; the fallback keeps the part files from starting
  // with a dash.
  return base.empty() ? "part" : base;
}

using Bookmarks = std::vector<std::pair<std::uint64_t, std::string>>;

// Each part starts at a bookmark's target page.
engine::AtPages bookmark_split_pages(const Bookmarks& bookmarks) {
  // The pages are passed on as indices counted from 0, in the order of the bookmarks;
  // part_file_name relies on the same counting when it matches them again.
  engine::AtPages starts;
  for (const auto& bookmark : bookmarks) starts.starts.push_back(bookmark.first);
  return starts;
}

// The plan of every, before or bookmarks; the exactly-one rule has already been checked.
std::expected<std::vector<engine::SplitPart>, ToolError> split_by_pages(ToolSession& session, const Json& args,
                                                                        std::uint64_t id, bool by_bookmarks,
                                                                        const Bookmarks& bookmarks) {
  // Both arguments are read before a plan is chosen, so one of the wrong type is reported by its
  // reader.
  const auto every = get_int_arg(args, "every");
  if (!every) return std::unexpected(every.error());
  const auto before = get_int_list_arg(args, "before");
  if (!before) return std::unexpected(before.error());
  engine::SplitPlan plan;
  if (*every) {
    // Tested while the value is still signed: -1 cast to unsigned would become an enormous page
    // count.
    if (**every <= 0) return std::unexpected(ToolError::invalid_argument("every must be a positive page count"));
    plan = engine::EveryPages{static_cast<std::uint64_t>(**every)};
  } else if (*before) {
    const auto indices = convert_page_numbers_to_indices(**before);
    if (!indices) return std::unexpected(indices.error());
    plan = engine::AtPages{{indices->begin(), indices->end()}};
  } else if (by_bookmarks) {
    // Without a bookmark there is no place to cut, so this is reported as a failure of the request
    // instead of splitting into a single part.
    if (bookmarks.empty()) return std::unexpected(ToolError::failure("the document has no top-level bookmarks"));
    plan = bookmark_split_pages(bookmarks);
  }
  auto parts = session.engine.split_document(id, plan);
  if (!parts) return std::unexpected(ToolError::from_engine_error(parts.error()));
  return std::move(*parts);
}

std::expected<std::vector<engine::SplitPart>, ToolError> split_by_size(ToolSession& session, std::uint64_t id,
                                                                       double max_mb) {
  // NaN compares false with everything, so the test for a positive number alone would let it
  // through.
  if (!std::isfinite(max_mb) || max_mb <= 0)
    return std::unexpected(ToolError::invalid_argument("max_mb must be positive"));
  const double limit = max_mb * kBytesPerMegabyte;
  constexpr auto kLargest = std::numeric_limits<std::uint64_t>::max();
  // Converting a double that is too large for the integer type is undefined, so the limit is
  // capped first. As a double the largest value rounds up to 2^64, which is why the comparison is
  // >=. Ordinary limits are cut to whole bytes: 1.5 gives 1572864.
  const std::uint64_t max_bytes = limit >= static_cast<double>(kLargest) ? kLargest : static_cast<std::uint64_t>(limit);
  auto parts = session.engine.split_by_size(id, max_bytes);
  if (!parts) return std::unexpected(ToolError::from_engine_error(parts.error()));
  return std::move(*parts);
}

// The file name of part `number` (1-based).
std::string part_file_name(const std::string& base, std::size_t number, const engine::SplitPart& part,
                           bool by_bookmarks, const Bookmarks& bookmarks) {
  if (by_bookmarks) {
    // Bookmark pages count from 0 and first_page from 1, so a bookmark at index 4 names the part
    // that starts on page 5. The first bookmark on a page gives the name. A part that starts on no
    // bookmark, such as pages ahead of the first one, falls through to the numbered name.
    for (const auto& [page, title] : bookmarks) {
      if (page + 1 == part.first_page) return base + "-" + sanitize_bookmark_title(title) + ".pdf";
    }
  }
  return base + "-part" + std::to_string(number) + ".pdf";
}

}  // namespace

// Replaces each code point that is not allowed with one underscore instead of dropping it: "A/B:
// C" becomes "A_B_ C". Separators of folders and drives therefore cannot reach the file name.
std::string sanitize_bookmark_title(std::string_view title) {
  std::string kept;
  // Walks over code points and not bytes, so a character of several bytes is kept or replaced as a
  // whole.
  base::for_each_code_point(title, [&](char32_t c) {
    const bool allowed =
        render::is_alphanumeric(c) || std::u32string_view(U" -_.,()").find(c) != std::u32string_view::npos;
    base::append_utf8(kept, allowed ? c : U'_');
  });
  return kept;
}

ToolResult handle_doc_split(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const std::uint64_t id = (*document)->id;
  const std::string base = split_base_name((*document)->display_name);
  const auto bookmarks_flag = get_bool_arg(args, "bookmarks");
  if (!bookmarks_flag) return std::unexpected(bookmarks_flag.error());
  const bool by_bookmarks = bookmarks_flag->value_or(false);
  const auto max_mb = get_number_arg(args, "max_mb");
  if (!max_mb) return std::unexpected(max_mb.error());
  // bookmarks counts only when it is true, so bookmarks: false together with every is one request.
  // The other three count by being present, whatever their value, and their values are checked
  // later.
  const int requests = (find_arg(args, "every") != nullptr) + (find_arg(args, "before") != nullptr) +
                       static_cast<int>(by_bookmarks) + max_mb->has_value();
  if (requests != 1) {
    return std::unexpected(ToolError::invalid_argument(
        "pass exactly one of every (pages per file), before (page numbers), bookmarks: true, or max_mb"));
  }
  // Fetched only for a split by bookmarks, and once, so that the cuts and the file names come from
  // the same list.
  const Bookmarks bookmarks =
      by_bookmarks ? engine::DocumentSession::top_level_bookmarks(session.engine, id) : Bookmarks{};
  auto parts =
      *max_mb ? split_by_size(session, id, **max_mb) : split_by_pages(session, args, id, by_bookmarks, bookmarks);
  if (!parts) return std::unexpected(parts.error());
  // The folder is read only now, once the request proved valid and the parts exist.
  const auto out_dir = require_str_arg(args, "out_dir");
  if (!out_dir) return std::unexpected(out_dir.error());
  // Coming after the split, this step is not reached by a refused request, which therefore does
  // nothing to the folder.
  const auto folder = prepare_output_folder(session, *out_dir);
  if (!folder) return std::unexpected(folder.error());
  Json files = Json::array();
  for (std::size_t k = 0; k < parts->size(); ++k) {
    const engine::SplitPart& part = (*parts)[k];
    // Parts are numbered from 1, and the name is joined by the sanitizing helper because it
    // contains the display name of the document.
    const auto target = join_sanitized_file_name(*folder, part_file_name(base, k + 1, part, by_bookmarks, bookmarks));
    // Each file is written whole or not at all, but the set is not: if the third fails, the first
    // two stay in the folder.
    if (auto written = atomic_write(target, part.bytes.span()); !written) return std::unexpected(written.error());
    files.push_back(
        Json{{"first_page", part.first_page}, {"last_page", part.last_page}, {"path", convert_path_to_text(target)}});
  }
  return ToolOutputs{Json{{"files", std::move(files)}}};
}

std::span<const HandlerRow> split_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"doc_split", handle_doc_split},
  };
  return kRows;
}

}  // namespace quirelet::automation
