// Writing new files, and extracting and splitting an open document through the page organiser.
#include "quirelet/engine/new_documents.hpp"

#include <algorithm>
#include <chrono>
#include <numeric>

#include "checked_save.hpp"
#include "quirelet/base/overloaded.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/organize/combine.hpp"
#include "quirelet/organize/extract.hpp"
#include "quirelet/organize/page_list.hpp"
#include "quirelet/render/inspection.hpp"
#include "source_documents.hpp"

namespace quirelet::engine {
namespace {

// The checks every page-copying producer makes before it reads a page.
std::expected<const DocumentSession*, EngineError> copyable_session(const Engine& engine, std::uint64_t id,
                                                                    const char* change) {
  // On success both the session and its document are present, so callers dereference them without
  // a test. The change text names the refused action in the NotPermitted error.
  const DocumentSession* session = engine.find(id);
  if (session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});
  if (!session->document) return std::unexpected(EngineError::CannotEdit{session->read_only_reason.value_or("")});
  if (!allows_page_copying(*session->document)) return std::unexpected(EngineError::NotPermitted{change});
  if (attachments_locked(*session->document))
    return std::unexpected(EngineError::Security{std::string(kAttachmentsLocked)});
  return session;
}

// The pages at `indices` of `source` as the bytes of a new file.
template <class Source>
std::expected<base::SharedBytes, EngineError> save_page_subset(const Engine& engine, const Source& source,
                                                               const std::vector<std::uint64_t>& indices) {
  // Source is either a whole document or the SubsetSource that SplitCursor reads once and reuses.
  auto subset = organize::write_page_subset(source, indices);
  if (!subset) return std::unexpected(EngineError::Organize{subset.error()});
  return save_new_document(engine.clock, *subset);
}

// Why an input of a combine could not be opened, in the words an open failure uses.
std::string open_failure_text(const SourceOpenError& error) {
  using Kind = render::InspectErrorKind;
  // Builds a render error just to borrow its wording, so that a combine and a plain open describe
  // the same failure alike. A refusal to copy uses the source error's own text.
  const auto inspect_text = [](Kind kind, std::string message = {}) {
    return render::InspectError{kind, std::move(message)}.describe();
  };
  return std::visit(base::Overloaded{
                        [&](const SourceOpenError::PasswordProtected&) { return inspect_text(Kind::PasswordRequired); },
                        [&](const SourceOpenError::WrongPassword&) { return inspect_text(Kind::WrongPassword); },
                        [&](const SourceOpenError::CopyingNotAllowed&) { return error.describe(); },
                        [&](const SourceOpenError::Other& other) { return inspect_text(Kind::Unreadable, other.text); },
                    },
                    error.kind());
}

}  // namespace

std::expected<base::SharedBytes, EngineError> combine_files(const Engine& engine,
                                                            const std::vector<CombineInput>& inputs) {
  std::vector<organize::CombineSource> sources;
  sources.reserve(inputs.size());
  for (const CombineInput& input : inputs) {
    // No password is passed, so an input that needs one ends the combine with an error under that
    // input's name. The first input that fails stops the work, and no partial file is returned.
    auto loaded = load_source_document(input.bytes, std::nullopt);
    if (!loaded) return std::unexpected(EngineError::Open{{input.name, open_failure_text(loaded.error())}});
    sources.push_back({input.name, std::move(*loaded), std::nullopt});
  }
  auto combined = organize::combine_files(sources);
  if (!combined) return std::unexpected(EngineError::Organize{combined.error()});
  return save_new_document(engine.clock, *combined);
}

// Writes a document in full, with the modification date taken from the given clock or, without
// one, from the system clock in seconds since 1970.
std::expected<base::SharedBytes, EngineError> save_new_document(const std::function<std::uint64_t()>& clock,
                                                                const cos::CosDocument& document) {
  std::optional<std::int64_t> now;
  if (clock) {
    now = static_cast<std::int64_t>(clock());
  } else {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // A system time before 1970 leaves the date unset instead of writing a negative one.
    if (seconds >= 0) now = seconds;
  }
  cos::SaveOptions options{.modification_date = {}, .file_id_seed = cos::kFileIdSeed, .object_streams = true};
  if (now) options.modification_date = cos::format_pdf_date(*now);
  return checked_save(document, options, SaveWay::Full, std::nullopt);
}

// Gives zero-based ranges whose end is excluded, which together cover each page once and in order.
// Ten pages split every 4 give (0, 4), (4, 8) and (8, 10).
std::vector<std::pair<std::uint64_t, std::uint64_t>> plan_split_ranges(std::uint64_t page_count,
                                                                       const SplitPlan& plan) {
  std::vector<std::uint64_t> starts;
  if (const auto* every = std::get_if<EveryPages>(&plan)) {
    // A count of 0 is treated as 1; a step of 0 would keep the loop below from ever advancing.
    const std::uint64_t step = std::max<std::uint64_t>(every->count, 1);
    for (std::uint64_t start = step; start < page_count; start += step) starts.push_back(start);
  } else {
    for (const std::uint64_t start : std::get<AtPages>(plan).starts) {
      // Starts at 0 or past the last page would make empty ranges. With ten pages, {3, 0, 3, 12}
      // comes down to {3}, giving (0, 3) and (3, 10).
      if (start > 0 && start < page_count) starts.push_back(start);
    }
    std::ranges::sort(starts);
    starts.erase(std::ranges::unique(starts).begin(), starts.end());
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  std::uint64_t start = 0;
  for (const std::uint64_t next : starts) {
    ranges.emplace_back(start, next);
    start = next;
  }
  // The last range runs to the end of the document. An empty document gives no ranges at all.
  if (page_count > 0) ranges.emplace_back(start, page_count);
  return ranges;
}

std::expected<base::SharedBytes, EngineError> Engine::extract_pages(std::uint64_t id,
                                                                    const std::vector<std::uint64_t>& pages) const {
  auto session = copyable_session(*this, id, "extracting pages");
  if (!session) return std::unexpected(session.error());
  return save_page_subset(*this, *(*session)->document, pages);
}

// The cursor returned keeps pointers to the engine and to the session's document, so both must
// outlive it and the document must stay open while parts are drawn.
std::expected<SplitCursor, EngineError> split_cursor(const Engine& engine, std::uint64_t id, const SplitPlan& plan) {
  auto session = copyable_session(engine, id, "splitting the document");
  if (!session) return std::unexpected(session.error());
  auto count = organize::page_count(*(*session)->document);
  if (!count) return std::unexpected(EngineError::Organize{count.error()});
  return SplitCursor(engine, *(*session)->document, plan_split_ranges(*count, plan));
}

// Collects every part in memory. If one fails, the parts already made are dropped and only the
// error is returned.
std::expected<std::vector<SplitPart>, EngineError> Engine::split_document(std::uint64_t id,
                                                                          const SplitPlan& plan) const {
  auto cursor = split_cursor(*this, id, plan);
  if (!cursor) return std::unexpected(cursor.error());
  std::vector<SplitPart> parts;
  while (auto part = cursor->next_split_part()) parts.push_back(std::move(*part));
  // The loop ends the same way after the last part and after a failure, so the error has to be
  // asked for.
  if (cursor->error()) return std::unexpected(*cursor->error());
  return parts;
}

SplitCursor::SplitCursor(const Engine& engine, const cos::CosDocument& source,
                         std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges)
    : engine_(&engine), source_(&source), ranges_(std::move(ranges)) {}

// Makes one part per call, so a caller can store each before the next is built. An empty result
// means the end or a failure, and error() tells which; after a failure later calls stay empty.
std::optional<SplitPart> SplitCursor::next_split_part() {
  if (error_ || next_ == ranges_.size()) return std::nullopt;
  const auto [start, end] = ranges_[next_++];
  std::vector<std::uint64_t> pages(end > start ? end - start : 0);
  // Fills in the consecutive page indices: range (4, 8) becomes 4, 5, 6, 7.
  std::iota(pages.begin(), pages.end(), start);
  // The source's page list and catalog data are read for the first part and shared by the rest.
  if (!subset_) {
    auto read = organize::read_subset_source(*source_);
    if (!read) {
      error_ = EngineError::Organize{read.error()};
      return std::nullopt;
    }
    subset_ = std::make_shared<const organize::SubsetSource>(std::move(*read));
  }
  auto bytes = save_page_subset(*engine_, *subset_, pages);
  if (!bytes) {
    error_ = std::move(bytes.error());
    return std::nullopt;
  }
  // Page numbers in the part count from 1 with the last one included, so range (4, 8) is reported
  // as pages 5 to 8.
  return SplitPart{start + 1, end, std::move(*bytes)};
}

// Saves each page alone to learn its size, then fills parts in page order until the next page
// would pass the limit. With a limit of 100 and three pages of 40 each, the sum reaches 80, the
// third page would make 120, and the parts are pages 1 to 2 and page 3.
std::expected<std::vector<SplitPart>, EngineError> Engine::split_by_size(std::uint64_t id,
                                                                         std::uint64_t max_bytes) const {
  auto session = copyable_session(*this, id, "splitting the document");
  if (!session) return std::unexpected(session.error());
  auto count = organize::page_count(*(*session)->document);
  if (!count) return std::unexpected(EngineError::Organize{count.error()});
  std::vector<std::uint64_t> starts;
  std::uint64_t running = 0;
  for (std::uint64_t page = 0; page < *count; ++page) {
    auto alone = save_page_subset(*this, *(*session)->document, {page});
    if (!alone) return std::unexpected(alone.error());
    const std::uint64_t size = alone->size();
    // The first page never starts a new part, since it already begins one. The second comparison
    // catches a sum that wraps around. A page larger than the limit still gets a part of its own.
    if (page > 0 && (running + size > max_bytes || running + size < running)) {
      starts.push_back(page);
      running = size;
    } else {
      running += size;
    }
  }
  // The sizes served only to choose the starts; the parts themselves are written afresh here.
  return split_document(id, AtPages{std::move(starts)});
}

}  // namespace quirelet::engine
