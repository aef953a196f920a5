// One new PDF made of a mixed set of chosen PDFs, images and text files.
#include <cstddef>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/picked_files.hpp"
#include "home/create_documents_area.hpp"
#include "quirelet/engine/created_documents.hpp"
#include "quirelet/engine/new_documents.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// Turns a mixed list of picked files into one PDF: each file becomes a document of its own in
// memory, those that convert are combined in the order picked, and the result opens with a notice
// of how many went in. A file that can't be converted is left out without stopping the rest.
// Nothing opens when none converts or when combining fails.
constexpr std::size_t kMaxCreateInputs = 1000;

// The bookmark each source gets: its name up to its last dot.
std::string source_title(const std::string& name) {
  // "notes.v2.txt" gives "notes.v2", a name without a dot stays whole, and ".txt" gives an empty
  // title.
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

}  // namespace

void CreateDocumentsArea::pick_files_for_one_pdf() {
  app_.pick_files_to_open(PickPurpose::CreatePdf);
}

void CreateDocumentsArea::create_pdf_from_files(std::vector<PickedFile> files) {
  // Noted before the cut, since the size no longer tells afterwards. Of 1200 files the last 200
  // are dropped unconverted and don't count as left out.
  const bool over_limit = files.size() > kMaxCreateInputs;
  if (over_limit) files.resize(kMaxCreateInputs);
  std::vector<engine::CombineInput> sources;
  std::vector<std::string> left_out;
  for (PickedFile& file : files) {
    // Why a file cannot be used is not shown: the notice names it among those left out.
    auto converted = engine::create_document_from_files(app_.engine().clock, file.name, file.bytes);
    if (!converted) {
      left_out.push_back(std::move(file.name));
      continue;
    }
    sources.push_back({source_title(file.name), std::move(converted->bytes), std::nullopt});
  }
  if (sources.empty()) {
    app_.set_status(std::string(ui::tr("None of those files can be made into a PDF; use PDFs, images or .txt files")));
    return;
  }
  auto combined = engine::combine_into_new_document(app_.engine().clock, sources, {});
  if (!combined) {
    app_.set_status(ui::fill_placeholders(ui::tr("Couldn't create a PDF: {e}"), {{"e", combined.error().describe()}}));
    return;
  }
  // Counts the files that went in, not those picked: 5 picked with 2 unusable gives 3.
  const std::string n = std::to_string(sources.size());
  std::string message;
  // Left-out names take precedence over the limit, so the notice then doesn't mention the cut.
  if (!left_out.empty()) {
    message = ui::fill_placeholders(ui::tr("Created a PDF from {n} files; left out: {names}"),
                                    {{"n", n}, {"names", joined(left_out)}});
  } else if (over_limit) {
    message = ui::fill_placeholders(ui::tr("Created a PDF from the first {n} files"), {{"n", n}});
  } else {
    message = ui::fill_placeholders(ui::tr("Created a PDF from {n} files"), {{"n", n}});
  }
  // Taken before opening, so that the page grid is switched on only when a tab was really added;
  // otherwise the active tab could be an earlier document.
  const std::size_t tabs_before = app_.tab_documents().size();
  if (!app_.open_result("Combined.pdf", std::move(*combined), std::move(message))) return;
  if (app_.tab_documents().size() > tabs_before) {
    if (const DocumentTab* tab = app_.active_tab(); tab != nullptr) organizer_.tab(tab->document_id).page_grid = true;
  }
}

}  // namespace quirelet::gui
