#include <variant>

#include "quirelet/pdf-reader/document.hpp"
#include "quirelet/pdf-reader/pages.hpp"

namespace quirelet::pdf_reader {
namespace {

// A dictionary written in place, or the dictionary a reference leads to; none otherwise.
const TolerantDictionary* dictionary_value(const TolerantDocument& document, const TolerantObject& value) {
  if (const auto* inline_dictionary = std::get_if<TolerantDictionary>(&value.value())) return inline_dictionary;
  if (const auto* id = std::get_if<ObjectId>(&value.value())) {
    const auto dictionary = document.get_dictionary(*id);
    if (dictionary) return *dictionary;
  }
  return nullptr;
}

}  // namespace

std::expected<void, TolerantError> TolerantDocument::collect_inherited_resources(const TolerantDictionary& node,
                                                                                 std::vector<ObjectId>& referenced,
                                                                                 std::set<ObjectId>& visited) const {
  const TolerantDictionary* current = &node;
  while (true) {
    if (const auto resources = current->get("Resources")) {
      if (const auto* id = std::get_if<ObjectId>(&(*resources)->value())) referenced.push_back(*id);
    }
    const auto parent = current->get("Parent");
    if (!parent) return {};
    const auto* parent_id = std::get_if<ObjectId>(&(*parent)->value());
    if (parent_id == nullptr) return {};
    // The page itself is never in the set, so a page that is its own parent is walked twice
    // before the repeat shows.
    if (!visited.empty()) {
      if (visited.contains(*parent_id)) return std::unexpected(errors::ReferenceCycle{*parent_id});
      if (visited.size() >= kMaxPageAncestors) return std::unexpected(errors::RecursionLimit{});
    }
    visited.insert(*parent_id);
    const auto parent_dictionary = get_dictionary(*parent_id);
    if (!parent_dictionary) return std::unexpected(parent_dictionary.error());
    current = *parent_dictionary;
  }
}

std::expected<PageResources, TolerantError> TolerantDocument::get_page_resources(ObjectId page) const {
  const auto page_dictionary = get_dictionary(page);
  if (!page_dictionary) return PageResources{};
  PageResources resources;
  if (const auto own = (*page_dictionary)->get("Resources")) {
    resources.inline_resources = std::get_if<TolerantDictionary>(&(*own)->value());
  }
  std::set<ObjectId> visited;
  const auto walk = collect_inherited_resources(**page_dictionary, resources.referenced, visited);
  if (!walk) return std::unexpected(walk.error());
  return resources;
}

void TolerantDocument::collect_fonts(const TolerantDictionary& resources, FontMap& fonts) const {
  const auto font_entry = resources.get("Font");
  if (!font_entry) return;
  const TolerantDictionary* font_dictionary = dictionary_value(*this, **font_entry);
  if (font_dictionary == nullptr) return;
  for (const auto& [name, value] : font_dictionary->entries()) {
    const TolerantDictionary* font = dictionary_value(*this, value);
    // try_emplace keeps a name already there: nearer resources were collected first.
    if (font != nullptr) fonts.try_emplace(name, font);
  }
}

std::expected<FontMap, TolerantError> TolerantDocument::get_page_fonts(ObjectId page) const {
  const auto resources = get_page_resources(page);
  if (!resources) return std::unexpected(resources.error());
  FontMap fonts;
  if (resources->inline_resources != nullptr) collect_fonts(*resources->inline_resources, fonts);
  for (const ObjectId id : resources->referenced) {
    if (const auto dictionary = get_dictionary(id)) collect_fonts(**dictionary, fonts);
  }
  return fonts;
}

}  // namespace quirelet::pdf_reader
