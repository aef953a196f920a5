// Counting what a document holds in each hidden-information category. The report only reads:
// its content pass runs on a copy that shares the file and caches but has its own changes.
#include <algorithm>

#include "annotation_kinds.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/redact/hidden_info.hpp"
#include "quirelet/redact/marks.hpp"

namespace quirelet::redact {
namespace {

// Flattens the annotations of all pages into one list, so the counters need not walk the pages
// again. Items that do not resolve to a dictionary are left out, and an annotation listed on two
// pages appears twice.
std::vector<cos::CosDictionary> annotation_dictionaries(const cos::CosDocument& document,
                                                        const std::vector<pagetree::PageEntry>& pages) {
  std::vector<cos::CosDictionary> out;
  for (const pagetree::PageEntry& page : pages) {
    for (const cos::CosObject& item : page_annotation_items(document, page.dict)) {
      const cos::ObjectRef held = document.resolve(item);
      if (const cos::CosDictionary* dict = held ? held->dictionary_of() : nullptr) out.push_back(dict->clone());
    }
  }
  return out;
}

// Tests for the key alone. The value is not resolved, so an entry that points to nothing still
// counts its page.
std::uint64_t pages_with(const std::vector<pagetree::PageEntry>& pages, std::string_view key) {
  return static_cast<std::uint64_t>(
      std::ranges::count_if(pages, [&](const pagetree::PageEntry& page) { return page.dict.contains(key); }));
}

// Starts the count at depth 0, the value the depth limit is measured from. A document without a
// Names dictionary, or without this tree in it, counts 0.
std::uint64_t name_tree_entries(const cos::CosDocument& document, const std::optional<cos::CosDictionary>& names,
                                std::string_view tree) {
  if (!names) return 0;
  const auto root = resolve_dictionary_entry(document, *names, tree);
  return root ? count_name_tree_entries(document, *root, 0) : 0;
}

// Each entry of the Info dictionary counts on its own, while a Metadata entry counts once for the
// catalog and once for each page that has it. Three Info entries, a catalog Metadata and two pages
// with one give 6.
std::uint64_t metadata_count(const cos::CosDocument& document, const cos::CosDictionary& catalog,
                             const std::vector<pagetree::PageEntry>& pages) {
  std::uint64_t count = 0;
  if (const auto info = resolve_dictionary_entry(document, document.trailer(), "Info")) count += info->size();
  if (catalog.contains("Metadata")) ++count;
  return count + pages_with(pages, "Metadata");
}

std::uint64_t links_actions_scripts_count(const cos::CosDocument& document, const cos::CosDictionary& catalog,
                                          const std::vector<pagetree::PageEntry>& pages,
                                          const std::vector<cos::CosDictionary>& annotations,
                                          const std::optional<cos::CosDictionary>& names) {
  std::uint64_t count = 0;
  for (const cos::CosDictionary& annot : annotations) {
    const auto subtype = annot.get_name("Subtype");
    if (subtype == "Link") ++count;
    // Counts at most once for an annotation, even for a widget with both AA and A. The A of a link
    // is not looked at, as the link was counted above; a link that also has AA counts twice.
    if (annot.contains("AA") || (subtype == "Widget" && annot.contains("A"))) ++count;
  }
  // OpenAction counts only when it leads to a dictionary, that is, an action. A plain destination
  // array, which merely picks the opening view, is left out.
  if (resolve_dictionary_entry(document, catalog, "OpenAction")) ++count;
  if (catalog.contains("AA")) ++count;
  return count + pages_with(pages, "AA") + name_tree_entries(document, names, "JavaScript");
}

}  // namespace

// Categories are added in a fixed order, including those with a count of 0, so the report has one
// entry for each add call below.
HiddenInfoReport report_hidden_information(const cos::CosDocument& document) {
  // A missing catalog becomes an empty dictionary, so the catalog lookups below find nothing and
  // count 0 without a check of their own.
  const cos::CosDictionary catalog = document_catalog(document)
                                         .transform([](auto found) { return std::move(found.second); })
                                         .value_or(cos::CosDictionary{});
  const std::vector<pagetree::PageEntry> pages = pagetree::flatten_page_tree(document);
  const std::vector<cos::CosDictionary> annotations = annotation_dictionaries(document, pages);
  const auto names = resolve_dictionary_entry(document, catalog, "Names");
  // remove_hidden_content counts by removing, so it must not be given the caller's document. Both
  // content passes work on this one copy, the text pass first.
  cos::CosDocument copy = document.clone();

  const auto annotations_where = [&](auto predicate) {
    return static_cast<std::uint64_t>(std::ranges::count_if(
        annotations, [&](const cos::CosDictionary& annot) { return predicate(annot.get_name("Subtype")); }));
  };
  // A content pass that fails counts as 0 and does not stop the rest of the report.
  const auto content_count = [&](bool text, bool layers) {
    return remove_hidden_content(copy, text, layers, false).value_or(0);
  };

  HiddenInfoReport report;
  const auto add = [&](HiddenInfoCategory category, std::uint64_t count) { report.push_back({category, count}); };
  add(HiddenInfoCategory::Metadata, metadata_count(document, catalog, pages));
  // Adds files from the document-wide tree to those pinned on pages as annotations. The two
  // sources are not matched against each other, so a file present in both counts twice.
  add(HiddenInfoCategory::Attachments,
      name_tree_entries(document, names, "EmbeddedFiles") +
          annotations_where([](const auto& subtype) { return subtype == "FileAttachment"; }));
  add(HiddenInfoCategory::Comments,
      annotations_where([](const auto& subtype) { return detail::is_comment_subtype(subtype); }));
  add(HiddenInfoCategory::FormFields, forms::collect_fields(document).size());
  add(HiddenInfoCategory::HiddenText, content_count(true, false));
  const std::uint64_t layers = hidden_layer_ids(document).size();
  // The content pass runs only when some layer is hidden. The figure then adds layers and content
  // together: 2 hidden layers and a content count of 5 are reported as 7.
  add(HiddenInfoCategory::HiddenLayers, layers == 0 ? 0 : layers + content_count(false, true));
  const auto outlines = resolve_dictionary_entry(document, catalog, "Outlines");
  // The Outlines dictionary is only the root and is not a bookmark itself, so counting starts at
  // its First entry.
  add(HiddenInfoCategory::Bookmarks, outlines ? count_outline_items(document, outlines->get("First"), 0) : 0);
  add(HiddenInfoCategory::LinksActionsScripts,
      links_actions_scripts_count(document, catalog, pages, annotations, names));
  add(HiddenInfoCategory::PrivateData, (catalog.contains("PieceInfo") ? 1U : 0U) + pages_with(pages, "PieceInfo"));
  return report;
}

}  // namespace quirelet::redact
