// `check <files or dirs…> [--timeout 20] [--dpi 36] [--json out.json]`: checks many PDF files,
// each in a child `check-one` of this same program, so a file that crashes, hangs or eats the
// memory of its process costs only its own record; the batch goes on.
#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "check_files.hpp"
#include "check_record.hpp"
#include "commands.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/platform/child_process.hpp"

namespace quirelet::cli {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr std::uint64_t kDefaultTimeoutSeconds = 20;
constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr std::size_t kStatusColumn = 28;
constexpr std::size_t kShownDetailCharacters = 160;

struct Batch {
  std::string program;
  std::uint64_t timeout_seconds = kDefaultTimeoutSeconds;
  std::string dpi;
};

// The child's answer once it has ended: its record when its output reads as one JSON value,
// otherwise a crash named by how it ended.
json answer_of(platform::ChildProcess& child, const platform::ChildEnding& ending, const std::string& file) {
  const std::string output = child.take_output();
  const bool valid = base::is_valid_utf8(base::byte_view(output));
  json record = json::parse(valid ? base::trim_unicode_white_space(output) : std::string_view(), nullptr, false);
  if (!record.is_discarded()) return record;
  return parent_record(file, "crash", "child exited with " + platform::describe_ending(ending));
}

// `file` is the path's own bytes, not text with replacement characters: the child must open
// the very file that was found, whatever its name is made of. It comes first, so it is the
// child's file; a path that begins with "--" is never gathered, as it reads as an option.
json check_file(const Batch& batch, const std::string& file) {
  const auto start = std::chrono::steady_clock::now();
  auto child = platform::ChildProcess::start(batch.program, {"check-one", file, "--dpi", batch.dpi});
  if (!child) return parent_record(file, "harness-error", child.error().message());
  // Any limit past a century is as good as none; clamping keeps the clock arithmetic from
  // overflowing into a negative limit that would kill every child at once.
  constexpr std::uint64_t kLongestLimit = 100ULL * 366 * 24 * 3600;
  const auto limit = std::chrono::seconds(static_cast<std::int64_t>(std::min(batch.timeout_seconds, kLongestLimit)));
  while (true) {
    const auto state = child->poll();
    if (!state) return parent_record(file, "harness-error", state.error().message());
    if (*state) return answer_of(*child, **state, file);
    if (std::chrono::steady_clock::now() - start > limit) {
      static_cast<void>(child->terminate());
      static_cast<void>(child->wait());
      return parent_record(file, "timeout", "exceeded " + std::to_string(batch.timeout_seconds) + "s");
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::string padded(std::string text, std::size_t width) {
  const std::size_t count = character_count(text);
  if (count < width) text.append(width - count, ' ');
  return text;
}

// "[i/n] status  path  detail" for a file whose status is not "ok".
void report_line(std::size_t number, std::size_t total, const std::string& status, const std::string& file,
                 const json& record) {
  std::string detail;
  if (record.is_object()) {
    const auto found = record.find("detail");
    if (found != record.end() && found->is_string()) {
      detail = first_characters(found->get<std::string>(), kShownDetailCharacters);
    }
  }
  print_error_line("[" + std::to_string(number) + "/" + std::to_string(total) + "] " + padded(status, kStatusColumn) +
                   " " + file + "  " + detail);
}

std::string summary_text(std::size_t total, const std::map<std::string, std::uint64_t>& counts) {
  std::string text = "\nchecked " + std::to_string(total) + " files: {";
  bool first = true;
  for (const auto& [status_class_text, count] : counts) {
    if (!first) text += ", ";
    first = false;
    text += compact_json(json(status_class_text)) + ": " + std::to_string(count);
  }
  return text + "}";
}

}  // namespace

CommandResult run_check(Words words) {
  // Every word that begins with "--" takes the next one as its value, whatever its name.
  const std::vector<fs::path> files = gather_pdf_files(positional_words(words));
  if (files.empty()) return std::unexpected(CliError::message("check: no PDF files found"));

  Batch batch;
  if (const auto timeout = option_value(words, "--timeout")) {
    const auto seconds = read_unsigned(*timeout);
    if (!seconds) return std::unexpected(CliError::message("bad --timeout"));
    batch.timeout_seconds = *seconds;
  }
  // Read by each child: a value it cannot read makes every file a crash.
  batch.dpi = option_value(words, "--dpi").value_or("36");
  // Any word is the report's path, "-" too: the report is a file, and standard output stays empty.
  const std::optional<std::string> report = option_value(words, "--json");
  auto program = platform::own_executable_path();
  if (!program) return std::unexpected(CliError::message(program.error().message()));
  batch.program = std::move(*program);

  std::map<std::string, std::uint64_t> counts;
  json results = json::array();
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i].native();
    json record = check_file(batch, file);
    const std::string status = record_status(record);
    ++counts[status_class(status)];
    if (status != "ok") report_line(i + 1, files.size(), status, path_text(file), record);
    results.push_back(std::move(record));
  }
  print_error_line(summary_text(files.size(), counts));

  if (report) {
    const std::string text = results.dump(2, ' ', false, json::error_handler_t::replace);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (const std::error_code error = write_whole_file(*report, bytes)) {
      return std::unexpected(CliError::message(error.message()));
    }
  }
  return {};
}

}  // namespace quirelet::cli
