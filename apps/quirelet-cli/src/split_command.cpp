// `split`: one file cut into parts, every N pages or before chosen pages, each part written into
// the output folder and its path printed.
#include <filesystem>

#include "command_words.hpp"
#include "commands.hpp"
#include "engine_document.hpp"
#include "quirelet/engine/new_documents.hpp"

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
    // Parts of no pages cannot be made; taking 0 as 1 would split a file the user did not ask to.
    if (*count == 0) return std::unexpected(CliError::message("--every must be at least 1"));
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
  const auto parts = engine::split_document(opened->engine, opened->id, *plan);
  if (!parts) return std::unexpected(engine_failure(parts.error()));

  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(CliError::message("split: --out-dir " + folder + ": " + error.message()));
  // Asked-for starts past the end make no part; saying so beats a silent smaller split.
  if (const auto* at = std::get_if<engine::AtPages>(&*plan); at != nullptr && !parts->empty()) {
    const std::uint64_t count = parts->back().last_page;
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
  // The stem keeps the name's bytes: a part of a file whose name is not UTF-8 is found beside it.
  const std::string stem = file_stem(path);
  for (const engine::SplitPart& part : *parts) {
    const std::string part_path = (std::filesystem::path(folder) / part_name(stem, part)).string();
    if (auto written = write_output_file(part_path, part.bytes.span()); !written) return written;
    if (auto printed = print_line(part_path); !printed) return printed;
  }
  return {};
}

}  // namespace quirelet::cli
