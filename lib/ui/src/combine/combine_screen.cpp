/*
 * Turns the combine list into the texts around its table, reading the list afresh on each call and
 * changing nothing in it. A row's selected_pages() yields a count or an error text: the blocker
 * reports that error, while the summary passes over it. The view disables the Combine button while
 * there is a blocker.
 */
#include "combine/combine_screen.hpp"

#include <cstdio>

#include "combine/combine_status.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

std::optional<std::string> combine_blocker(const CombineList& list) {
  if (list.entries().size() < 2) return std::string(ui::tr("Add at least two files"));
  for (const CombineEntry& entry : list.entries()) {
    // Checked before the page text, so a locked file is reported as locked and not as a page-range
    // mistake.
    if (entry.problem) {
      return ui::fill_placeholders(ui::tr("{name} can't be combined: {why}"),
                                   {{"name", entry.name}, {"why", *entry.problem}});
    }
    if (auto pages = entry.selected_pages(); !pages) {
      return ui::fill_placeholders(ui::tr("Check the pages of {name}: {why}"),
                                   {{"name", entry.name}, {"why", pages.error()}});
    }
  }
  return std::nullopt;
}

std::string combine_summary_text(const CombineList& list) {
  std::uint64_t pages = 0;
  std::uint64_t bytes = 0;
  for (const CombineEntry& entry : list.entries()) {
    // A row whose page text has an error adds no pages, but its bytes still count, and they are
    // the whole file's whatever pages are chosen.
    if (auto selected = entry.selected_pages()) pages += *selected;
    bytes += entry.document.size();
  }
  const std::size_t files = list.entries().size();
  const std::string size = format_file_size(bytes);
  const std::string files_text = files == 1
                                     ? std::string(ui::tr("1 file"))
                                     : ui::fill_placeholders(ui::tr("{n} files"), {{"n", std::to_string(files)}});
  const std::string pages_text = pages == 1
                                     ? std::string(ui::tr("1 page"))
                                     : ui::fill_placeholders(ui::tr("{n} pages"), {{"n", std::to_string(pages)}});
  return files_text + " \u00b7 " + pages_text + " \u00b7 " + size;
}

std::string combine_title(const std::string& name) {
  // Only these two spellings are cut: "a.PDF" gives "a", while "a.Pdf" stays whole.
  if (name.ends_with(".pdf") || name.ends_with(".PDF")) return name.substr(0, name.size() - 4);
  return name;
}

}  // namespace quirelet::gui
