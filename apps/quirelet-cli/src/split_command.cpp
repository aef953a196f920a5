// `split`: one file cut into parts, every N pages or before chosen pages, each part written into
// the output folder and its path printed.
#include <filesystem>
#include <span>
#include <utility>
#include <vector>

#include "command_words.hpp"
#include "commands.hpp"
#include "engine_document.hpp"
#include "quirelet/engine/new_documents.hpp"
#include "quirelet/platform/file_write.hpp"

namespace quirelet::cli {
namespace {

std::expected<engine::SplitPlan, CliError> split_plan(const CommandWords& words) {
  const std::optional<std::string> every = words.first("--every");
  const std::optional<std::string> before = words.first("--before");
  if (every.has_value() == before.has_value()) {
    return std::unexpected(CliError::message("split: give either --every N or --before PAGES"));
  }
  if (every) {
    const auto count = read_unsigned(*every);
    if (!count) return std::unexpected(CliError::message("bad --every"));
    // The engine takes 0 as 1: every page becomes a part of its own.
    return engine::EveryPages{*count};
  }
  auto starts = parse_page_numbers(*before);
  if (!starts) return std::unexpected(starts.error());
  return engine::AtPages{{starts->begin(), starts->end()}};
}

// "{stem}-p{first}.pdf" for a one-page part, "{stem}-p{first}-{last}.pdf" otherwise.
std::string part_name(const std::string& stem, const engine::SplitPart& part) {
  std::string name = stem + "-p" + std::to_string(part.first_page);
  if (part.last_page != part.first_page) name += "-" + std::to_string(part.last_page);
  return name + ".pdf";
}

// The parts of a split, each written beside its final name as soon as it is made (so that only
// one part is held in memory) and moved into place once every part is made: a failure while
// making a later part leaves neither stray parts nor overwritten files behind, as when nothing
// was written at all. Parts not placed are removed when this goes.
class StagedParts {
 public:
  explicit StagedParts(std::string folder) : folder_(std::move(folder)) {}
  StagedParts(const StagedParts&) = delete;
  StagedParts& operator=(const StagedParts&) = delete;
  ~StagedParts() {
    std::error_code ignored;
    for (std::size_t i = placed_; i < staged_.size(); ++i) std::filesystem::remove(staged_[i].second, ignored);
  }

  [[nodiscard]] bool folder_made() const noexcept { return folder_made_; }
  [[nodiscard]] CommandResult make_folder() {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) return std::unexpected(split_out_dir_error(folder_, error));
    folder_made_ = true;
    return {};
  }

  // Writes `bytes` under a hidden name beside `path`; a failure reads "{path}: {error}". Parts
  // reach the disk together before any takes its name (place_all), not one flush per part.
  [[nodiscard]] CommandResult stage(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path final_path(path);
    // A read-only part of an earlier split is kept, as a save keeps a read-only file.
    if (auto replaceable = platform::refuse_read_only(final_path); !replaceable)
      return failure(path, replaceable.error());
    std::string hidden = (final_path.parent_path() / ("." + final_path.filename().string() + ".split-part")).string();
    if (auto written = platform::write_file_unflushed(hidden, bytes); !written) return failure(path, written.error());
    staged_.emplace_back(path, std::move(hidden));
    return {};
  }

  // Moves every staged part to its name, in order, printing each path once it is there.
  [[nodiscard]] CommandResult place_all() {
    if (placed_ < staged_.size()) {
      // A rename of a part still in the cache could leave an empty file after a power cut.
      if (auto flushed = platform::flush_file_system(folder_); !flushed) return failure(folder_, flushed.error());
    }
    for (; placed_ < staged_.size(); ++placed_) {
      const auto& [path, hidden] = staged_[placed_];
      // Asked again: the file may have been made read-only since its part was staged.
      if (auto replaceable = platform::refuse_read_only(path); !replaceable) return failure(path, replaceable.error());
      std::error_code error;
      std::filesystem::rename(hidden, path, error);
      if (error) return std::unexpected(path_io_error(path, std::error_code(error.value(), std::generic_category())));
      if (auto printed = print_line(path); !printed) return printed;
    }
    return {};
  }

 private:
  static CommandResult failure(const std::string& path, const platform::FileWriteError& error) {
    // The writer's own refusals (a read-only file) carry their own text.
    return std::unexpected(io_context_error(path, error.error));
  }

  std::string folder_;
  bool folder_made_ = false;
  // (final path, staged path) of each part, in order; those before `placed_` are in place.
  std::vector<std::pair<std::string, std::string>> staged_;
  std::size_t placed_ = 0;
};

}  // namespace

CommandResult run_split(Words words) {
  static constexpr OptionRule kOptions[] = {{"--every"}, {"--before"}, {"--out-dir"}, {"--password"}};
  const auto read = read_command_words(words, {"split", kOptions, 1});
  if (!read) return std::unexpected(read.error());
  const std::vector<std::string>& positional = read->positional;
  if (positional.empty()) return std::unexpected(CliError::message("split: missing file"));
  const auto plan = split_plan(*read);
  if (!plan) return std::unexpected(plan.error());
  const std::string folder = read->first("--out-dir").value_or(".");
  const std::string& path = positional.front();

  auto opened = open_engine_document(path, read->first("--password"));
  if (!opened) return std::unexpected(opened.error());
  auto cursor = engine::split_cursor(opened->engine, opened->id, *plan);
  if (!cursor) return std::unexpected(CliError::message(engine_error_text(cursor.error())));
  // The stem keeps the name's bytes: a part of a file whose name is not UTF-8 is found beside it.
  const std::string stem = file_stem(path);
  StagedParts staged(folder);
  std::optional<std::uint64_t> page_count;
  while (auto part = cursor->next_split_part()) {
    if (!staged.folder_made()) {
      if (auto made = staged.make_folder(); !made) return made;
    }
    page_count = part->last_page;
    const std::string part_path = (std::filesystem::path(folder) / part_name(stem, *part)).string();
    if (auto stored = staged.stage(part_path, part->bytes.span()); !stored) {
      // The parts before the one that could not be written stay, as their paths say.
      if (auto placed = staged.place_all(); !placed) return placed;
      return stored;
    }
  }
  if (cursor->error()) return std::unexpected(CliError::message(engine_error_text(*cursor->error())));
  if (!staged.folder_made()) {
    if (auto made = staged.make_folder(); !made) return made;
  }
  // Asked-for starts past the end make no part; saying so beats a silent smaller split.
  if (const auto* at = std::get_if<engine::AtPages>(&*plan); at != nullptr && page_count) {
    const std::uint64_t count = *page_count;
    std::string ignored;
    for (const std::uint64_t start : at->starts) {
      if (start < count) continue;
      ignored += (ignored.empty() ? "" : ",") + std::to_string(start + 1);
    }
    if (!ignored.empty()) {
      print_error_line("split: --before " + ignored + " ignored: the document has " + std::to_string(count) +
                       (count == 1 ? " page" : " pages"));
    }
  }
  return staged.place_all();
}

}  // namespace quirelet::cli
