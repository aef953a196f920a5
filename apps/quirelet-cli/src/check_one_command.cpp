// `check-one <file.pdf> [--dpi D] [--edit]`: checks one file and answers with one check record
// on standard output. The batch check runs it as a child, one per file, so that whatever the
// document code does to this process stays inside it.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "check_edit_pass.hpp"
#include "check_record.hpp"
#include "commands.hpp"
#include "page_document.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::cli {
namespace {

using nlohmann::json;

constexpr std::size_t kMostDetailCharacters = 400;

using Findings = CheckFindings;

Findings open_error(const std::string& error_text) {
  return Findings{.status = "open-error:" + error_short_form(error_text), .detail = error_text};
}

// Draws and extracts every page up to the limit on this thread; each failed job is one entry.
// Only the jobs' own errors count: content the renderer cannot decode draws blank, and the
// drawing job that succeeded leaves that page ok.
Findings check_pages(const base::SharedBytes& bytes, const render::DocumentInspection& inspection, float dpi) {
  Findings findings;
  findings.pages = inspection.pages.size();
  findings.warnings = inspection.warnings.size();
  render::RenderDocument document = open_page_document(bytes, std::nullopt);
  std::vector<std::string> failures;
  const std::uint64_t checked = std::min<std::uint64_t>(findings.pages, kMostPagesChecked);
  for (std::uint64_t page = 0; page < checked; ++page) {
    render::RenderRequest drawing;
    drawing.page = page;
    drawing.scale = dpi / 72.0F;
    render::RenderRequest text = drawing;
    text.scale = 1.0F;
    text.text = true;
    const render::RenderResult drawn = document.run_job(drawing);
    const render::RenderResult extracted = document.run_job(text);
    const std::string number = std::to_string(page + 1);
    if (extracted.error) failures.push_back("p" + number + " text: " + *extracted.error);
    if (drawn.error) failures.push_back("p" + number + ": " + *drawn.error);
  }
  findings.failed_pages = failures.size();
  findings.status = failures.empty() ? "ok" : "page-errors";
  for (const std::string& failure : failures) {
    if (!findings.detail.empty()) findings.detail += " | ";
    findings.detail += failure;
  }
  return findings;
}

}  // namespace

CommandResult run_check_one(Words words) {
  // As for the batch: every word that begins with "--" takes the next one as its value, so a
  // file right after --edit is that flag's value, not the file.
  const std::vector<std::string> positional = positional_words(words);
  if (positional.empty()) return std::unexpected(CliError::message("check-one: missing file"));
  const std::string& path = positional.front();
  const auto dpi = read_float(option_value(words, "--dpi").value_or("36"));
  if (!dpi) return std::unexpected(CliError::message("bad --dpi"));
  const bool edit = std::ranges::find(words, std::string_view("--edit")) != words.end();

  const auto start = std::chrono::steady_clock::now();
  auto bytes = read_input_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  const auto inspection = render::inspect_document(*bytes, std::nullopt);
  Findings findings = inspection ? check_pages(*bytes, *inspection, *dpi) : open_error(inspection.error().describe());
  if (edit) {
    if (auto edited = run_edit_pass(path); !edited) return edited;
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);

  findings.ms = static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0));
  findings.detail = first_characters(findings.detail, kMostDetailCharacters);
  return print_line(compact_json(check_record(path, findings)));
}

}  // namespace quirelet::cli
