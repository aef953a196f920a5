// `split`: one file cut into parts, every N pages or before chosen pages, each part written into
// the output folder and its path printed.
#include <filesystem>

#include "commands.hpp"
#include "engine_document.hpp"
#include "quirelet/engine/new_documents.hpp"

namespace quirelet::cli {
namespace {

std::expected<engine::SplitPlan, CliError> split_plan(Words words) {
  const std::optional<std::string> every = option_value(words, "--every");
  const std::optional<std::string> before = option_value(words, "--before");
  if (every.has_value() == before.has_value()) {
    return std::unexpected(CliError::message("split: give either --every N or --before PAGES"));
  }
  if (every) {
    const auto count = read_unsigned(*every);
    if (!count) return std::unexpected(CliError::message("bad --every"));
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
  const std::vector<std::string> positional = positional_words(words);
  if (positional.empty()) return std::unexpected(CliError::message("split: missing file"));
  const auto plan = split_plan(words);
  if (!plan) return std::unexpected(plan.error());
  const std::string folder = option_value(words, "--out-dir").value_or(".");
  const std::string& path = positional.front();

  auto opened = open_engine_document(path, option_value(words, "--password"));
  if (!opened) return std::unexpected(opened.error());
  const auto parts = engine::split_document(opened->engine, opened->id, *plan);
  if (!parts) return std::unexpected(engine_failure(parts.error()));

  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(CliError::message("split: --out-dir " + folder + ": " + error.message()));
  const std::string stem = file_stem_name(path);
  for (const engine::SplitPart& part : *parts) {
    const std::string part_path = (std::filesystem::path(folder) / part_name(stem, part)).string();
    if (auto written = write_output_file(part_path, part.bytes.span()); !written) return written;
    if (auto printed = print_line(part_path); !printed) return printed;
  }
  return {};
}

}  // namespace quirelet::cli
