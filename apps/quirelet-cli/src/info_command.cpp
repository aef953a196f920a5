// `info`: a JSON summary of one PDF file, from the document inspection; a dynamic XFA form's
// layout comes from opening the same bytes in an engine of its own.
#include <nlohmann/json.hpp>

#include "command_words.hpp"
#include "commands.hpp"
#include "page_document.hpp"
#include "quirelet/automation/records/document_records.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::cli {
namespace {

using nlohmann::json;

constexpr std::size_t kListedLabels = 8;

std::size_t count_outline_items(const std::vector<render::OutlineItem>& items) {
  std::size_t count = items.size();
  for (const render::OutlineItem& item : items) count += count_outline_items(item.children);
  return count;
}

json optional_text(const std::optional<std::string>& text) {
  return text ? json(*text) : json(nullptr);
}

// What the engine's layout of a dynamic XFA form produced; null for any other document, and when
// the engine cannot open the bytes or made no layout of them.
json xfa_layout_of(const render::DocumentInspection& inspection, const base::SharedBytes& bytes,
                   const std::optional<std::string>& password) {
  if (!inspection.xfa || !*inspection.xfa) return nullptr;
  engine::Engine engine;
  const auto id = engine.open_bytes("info.pdf", bytes, password);
  if (!id) return nullptr;
  const engine::DocumentSession* session = engine.find(*id);
  return session ? automation::xfa_layout_json(session->xfa_layout) : json(nullptr);
}

json summary_of(const render::DocumentInspection& inspection, const std::string& path, json xfa_layout) {
  json labels = json::array();
  for (std::size_t i = 0; i < inspection.pages.size() && i < kListedLabels; ++i) {
    labels.push_back(inspection.pages[i].label);
  }
  json first_page = nullptr;
  if (!inspection.pages.empty()) {
    // Widened from single precision, so 595.28 prints as the double it really is.
    first_page =
        json::array({static_cast<double>(inspection.pages[0].width), static_cast<double>(inspection.pages[0].height)});
  }
  json xfa = nullptr;
  if (inspection.xfa) xfa = *inspection.xfa ? "dynamic" : "static";
  // The object type keeps its keys sorted, which is the order the summary is printed in.
  return json{
      {"annotations", inspection.annotations.size()},
      {"attachments", inspection.attachments.size()},
      {"author", optional_text(inspection.author)},
      {"bookmarks", count_outline_items(inspection.outline)},
      {"creator", optional_text(inspection.creator)},
      {"encrypted", inspection.encrypted},
      {"fields", inspection.fields.size()},
      {"file", path_text(path)},
      {"file_size", inspection.file_size},
      {"first_page_pt", first_page},
      {"javascript", inspection.has_javascript},
      {"layers", inspection.layers.size()},
      {"links", inspection.links.size()},
      {"page_labels", labels},
      {"pages", inspection.pages.size()},
      {"pdf_version", inspection.pdf_version},
      {"producer", optional_text(inspection.producer)},
      {"tagged", inspection.tagged},
      {"title", optional_text(inspection.title)},
      {"warnings", inspection.warnings},
      {"xfa", xfa},
      {"xfa_layout", std::move(xfa_layout)},
  };
}

}  // namespace

CommandResult run_info(Words words) {
  static constexpr OptionRule kOptions[] = {{"--password"}};
  const auto read = read_command_words(words, {"info", kOptions, 1});
  if (!read) return std::unexpected(read.error());
  if (read->positional.empty()) return std::unexpected(CliError::message("info: missing file"));
  const std::string& path = read->positional.front();
  const auto input = InputFile::open(path);
  if (!input) return std::unexpected(input.error());
  const std::optional<std::string> password = read->first("--password");
  // The summary shows no fonts, so they are not gathered.
  const auto inspection = render::inspect_document(input->bytes(), base::optional_byte_view(password),
                                                   render::InspectOptions{.fonts = false});
  if (auto unchanged = input->unchanged(); !unchanged) return unchanged;
  if (!inspection) return std::unexpected(CliError::message(inspection.error().describe()));
  json xfa_layout = xfa_layout_of(*inspection, input->bytes(), password);
  if (auto unchanged = input->unchanged(); !unchanged) return unchanged;
  return print_line(
      summary_of(*inspection, path, std::move(xfa_layout)).dump(2, ' ', false, json::error_handler_t::replace));
}

}  // namespace quirelet::cli
