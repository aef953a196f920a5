#include "page_view/link_action_logic.hpp"

#include <cmath>
#include <variant>

#include "quirelet/annot/page_annots.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

bool same_rect(const annot::LinkRect& listed, const render::Rect4& inspected) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (!(std::abs(listed[i] - static_cast<double>(inspected[i])) <= 0.01)) return false;
  }
  return true;
}

// The engine's codes: 0 shows, 1 hides, 2 turns over.
template <class Operation>
std::uint8_t engine_action(Operation operation) {
  return operation == Operation::On ? 0 : operation == Operation::Off ? 1 : 2;
}

}  // namespace

std::optional<std::size_t> find_listed_link(std::span<const annot::LinkInfo> links, const render::LinkSummary& link,
                                            std::string_view type) {
  for (std::size_t i = 0; i < links.size(); ++i) {
    const annot::LinkInfo& listed = links[i];
    const auto* other = std::get_if<annot::LinkToOther>(&listed.target);
    if (listed.page == link.page_index && other != nullptr && other->what == type && same_rect(listed.rect, link.rect))
      return i;
  }
  return std::nullopt;
}

std::string unfollowed_link_notice(std::string_view type, const std::optional<std::string>& file) {
  const std::string named = file && !file->empty() ? " " + *file : std::string();
  if (type == "Launch") {
    return (named.empty() ? std::string("A link in this document asks to start a program or open a file")
                          : "A link in this document asks to open" + named) +
           ". Vellumor doesn't open files or start programs from documents.";
  }
  if (type == "GoToR" || type == "GoToE") {
    return (named.empty() ? std::string("A link in this document goes to another file")
                          : "A link in this document goes to another file," + named + ",") +
           " which Vellumor doesn't open from links. Open it yourself if you trust it.";
  }
  // The type is the document's own word and is filled in after translating.
  return ui::fill_placeholders(ui::tr("{s} actions run in the JavaScript engine (M6)"), {{"s", std::string(type)}});
}

std::vector<engine::LayerStateChange> layer_changes(const render::SetOcgState& action) {
  std::vector<engine::LayerStateChange> out;
  out.reserve(action.changes.size());
  for (const render::OcgStateChange& change : action.changes) {
    out.push_back({engine_action(change.operation), change.id});
  }
  return out;
}

std::vector<engine::LayerStateChange> layer_changes(const forms::SetOcgStateAction& action) {
  std::vector<engine::LayerStateChange> out;
  out.reserve(action.changes.size());
  for (const forms::OcgStateChange& change : action.changes) {
    out.push_back({engine_action(change.state), {change.group.number, change.group.generation}});
  }
  return out;
}

void switch_layers(engine::Engine& engine, DocumentTab& tab, std::span<const engine::LayerStateChange> changes,
                   bool preserve_radio_groups) {
  if (engine::apply_layer_states(engine, tab.document_id, changes, preserve_radio_groups))
    tab.view.invalidate_page_images();
}

std::optional<forms::ActivationAction> read_link_action(const cos::CosDocument& doc,
                                                        std::span<const annot::LinkInfo> links,
                                                        const render::LinkSummary& link, std::string_view type,
                                                        std::optional<std::string>& file) {
  file.reset();
  const std::optional<std::size_t> listed = find_listed_link(links, link, type);
  if (!listed) return std::nullopt;
  const auto pages = annot::annot_list_page_ids(doc);
  if (!pages || links[*listed].page >= pages->size()) return std::nullopt;
  const std::vector<cos::CosObject> entries = annot::read_page_annots(doc, (*pages)[links[*listed].page]);
  if (links[*listed].index >= entries.size()) return std::nullopt;
  const cos::ObjectRef annotation_object = doc.resolve(entries[links[*listed].index]);
  const cos::CosDictionary* annotation = annotation_object->dictionary_of();
  if (annotation == nullptr) return std::nullopt;
  // A link's /A reads as a button's: the same kinds and the same one-line script idioms.
  if (auto action = forms::read_activation_action(doc, *annotation, {})) return action;
  if (const cos::CosObject* entry = annotation->get("A")) {
    const cos::ObjectRef action_object = doc.resolve(*entry);
    if (const cos::CosDictionary* action = action_object->dictionary_of()) {
      if (const cos::CosObject* f = action->get("F")) file = forms::file_spec_text(doc, *doc.resolve(*f));
    }
  }
  return std::nullopt;
}

}  // namespace quirelet::gui
