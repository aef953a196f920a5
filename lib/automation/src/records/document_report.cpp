/*
 * Builds the JSON report of an open document, mostly from the inspection stored in the session.
 * build_document_report gathers the pieces: small converters shape one item each, array_of maps
 * them over the lists, and summarize_document and summarize_security supply the nested summary and
 * security blocks. Page indexes count from zero in the inspection and from one in the output.
 * bookmark_tree_json serves callers outside the report, which uses the plainer outline_json
 * without paths or open state.
 */
#include <string>

#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/records/document_records.hpp"
#include "quirelet/automation/records/initial_view_texts.hpp"
#include "quirelet/automation/records/listing_records.hpp"

namespace quirelet::automation {
namespace {

// Absent text becomes null while present but empty text stays an empty string, so a reader of the
// report can tell the two apart.
Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// A stored PDF rectangle shown on its displayed page when the page exists, else as stored.
Json rect_json(const render::DocumentInspection& inspection, std::uint64_t page_index, const render::Rect4& rect) {
  std::array<float, 4> shown = rect;
  // The index is checked before it is used: with three pages, index 2 is converted through that
  // page's geometry, while index 3 keeps the stored rectangle.
  if (page_index < inspection.pages.size())
    shown = render::page_geometry(inspection.pages[page_index]).to_display_rect(rect);
  Json values = Json::array();
  for (const float value : shown) values.push_back(json_number(value));
  return values;
}

Json page_json(const render::PageInfo& page, std::size_t index) {
  return Json{{"height", json_number(page.height)},
              {"label", page.label},
              {"page", index + 1},
              {"rotation", page.rotation},
              {"width", json_number(page.width)}};
}

// Recurses through the children, so the nesting of the JSON follows the nesting of the outline. A
// leaf gets an empty children array, and an item without a destination gets a null page.
Json outline_json(std::span<const render::OutlineItem> items) {
  Json level = Json::array();
  for (const render::OutlineItem& item : items) {
    level.push_back(Json{{"children", outline_json(item.children)},
                         {"page", item.destination ? Json(item.destination->page_index + 1) : Json(nullptr)},
                         {"title", item.title}});
  }
  return level;
}

Json comment_json(const render::DocumentInspection& inspection, const render::CommentSummary& comment) {
  return Json{{"author", optional_text(comment.author)},
              {"contents", optional_text(comment.contents)},
              {"in_reply_to", optional_text(comment.in_reply_to)},
              {"modified", optional_text(comment.modified)},
              {"name", optional_text(comment.name)},
              {"page", comment.page_index + 1},
              {"rect", rect_json(inspection, comment.page_index, comment.rect)},
              {"type", comment.subtype}};
}

Json field_json(const render::FieldSummary& field) {
  return Json{{"has_actions", field.has_actions},
              {"kind", InspectedFieldKind::name(field.kind)},
              {"name", field.name},
              {"page", field.page_index ? Json(*field.page_index + 1) : Json(nullptr)},
              {"tooltip", optional_text(field.tooltip)},
              {"value", optional_text(field.value)}};
}

// Actions refer to layers by id, so the name is looked up in the inspection for each change. An id
// that matches no layer leaves the name null but keeps the entry, so the state change still shows.
Json layer_changes_json(const render::DocumentInspection& inspection, const render::SetOcgState& action) {
  Json layers = Json::array();
  for (const render::OcgStateChange& change : action.changes) {
    Json name = nullptr;
    for (const render::LayerState& layer : inspection.layers) {
      if (layer.id == change.id) {
        name = layer.name;
        break;
      }
    }
    // Only On and Off are tested, so whatever other operation arrives is reported as toggle.
    const char* state = change.operation == render::OcgOperation::On    ? "on"
                        : change.operation == render::OcgOperation::Off ? "off"
                                                                        : "toggle";
    layers.push_back(Json{{"layer", std::move(name)}, {"state", state}});
  }
  return Json{{"layers", std::move(layers)}, {"preserve_rb", action.preserve_radio_groups}};
}

// The key that is present tells the reader which kind of target it is: page, uri, layers or other.
// The alternatives are tried in turn, and LinkAction must be the last one left, since std::get
// throws if the variant holds something else.
Json link_target_json(const render::DocumentInspection& inspection, const render::LinkTarget& target) {
  if (const auto* destination = std::get_if<render::Destination>(&target)) {
    return Json{{"page", destination->page_index + 1}};
  }
  if (const auto* uri = std::get_if<render::LinkUri>(&target)) return Json{{"uri", uri->uri}};
  if (const auto* layers = std::get_if<render::SetOcgState>(&target)) return layer_changes_json(inspection, *layers);
  return Json{{"other", std::get<render::LinkAction>(target).type}};
}

template <class Item, class Build>
Json array_of(const std::vector<Item>& items, Build build) {
  // Started as an explicit array because a default Json is null, and an empty list has to come out
  // as [] instead.
  Json array = Json::array();
  for (const Item& item : items) array.push_back(build(item));
  return array;
}

}  // namespace

// Each item carries its path, the one-based positions from the root down to it. With an empty
// parent_path, the second child of the third top-level bookmark gets [3, 2]. Passing a non-empty
// parent_path numbers a subtree as if it hung below that bookmark.
Json bookmark_tree_json(std::span<const render::OutlineItem> items, const std::vector<std::int64_t>& parent_path) {
  Json level = Json::array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Copied afresh for each item, so one sibling's position does not end up in the path of the
    // next.
    std::vector<std::int64_t> path = parent_path;
    path.push_back(static_cast<std::int64_t>(i + 1));
    const render::OutlineItem& item = items[i];
    level.push_back(Json{{"children", bookmark_tree_json(item.children, path)},
                         {"open", item.open},
                         {"page", item.destination ? Json(item.destination->page_index + 1) : Json(nullptr)},
                         {"path", path},
                         {"title", item.title}});
  }
  return level;
}

// A null result means there is no layout record, which differs from a record whose counts are zero
// or whose warnings are empty.
Json xfa_layout_json(const std::optional<xfa::XfaLayoutRecord>& layout) {
  if (!layout) return nullptr;
  return Json{{"fields", layout->fields}, {"pages", layout->pages}, {"warnings", layout->warnings}};
}

// Works on a session whose document is not loaded as well: the inspection still fills most keys,
// and repairs is then an empty array. Values that may be missing are written as null, so the
// top-level keys are the same for each report.
Json build_document_report(const engine::DocumentSession& document) {
  const render::DocumentInspection& inspection = document.inspection;
  Json report = Json::object();
  // These lambdas capture the inspection because rectangles need the page list to be converted for
  // display.
  report["annotations"] = array_of(inspection.annotations, [&](const auto& c) { return comment_json(inspection, c); });
  report["attachments"] = array_of(inspection.attachments, [](const render::AttachmentSummary& attachment) {
    return Json{{"description", optional_text(attachment.description)},
                {"name", attachment.name},
                {"size", attachment.size ? Json(*attachment.size) : Json(nullptr)}};
  });
  report["author"] = optional_text(inspection.author);
  report["creator"] = optional_text(inspection.creator);
  report["document"] = summarize_document(document);
  // These are the short inspection records from field_json, not the fuller ones that
  // describe_form_field builds from the session's form fields.
  report["fields"] = array_of(inspection.fields, field_json);
  report["file_size"] = inspection.file_size;
  report["fonts"] = array_of(inspection.fonts, [](const render::FontSummary& font) {
    return Json{{"embedded", font.embedded},
                {"encoding", optional_text(font.encoding)},
                {"kind", font.subtype},
                {"name", font.name},
                {"subset", font.subset}};
  });
  report["has_javascript"] = inspection.has_javascript;
  report["keywords"] = optional_text(inspection.keywords);
  report["layers"] = array_of(inspection.layers, [](const render::LayerState& layer) {
    return Json{{"name", layer.name}, {"visible", layer.visible}};
  });
  report["links"] = array_of(inspection.links, [&](const render::LinkSummary& link) {
    return Json{{"page", link.page_index + 1},
                {"rect", rect_json(inspection, link.page_index, link.rect)},
                {"target", link_target_json(inspection, link.target)}};
  });
  report["outline"] = outline_json(inspection.outline);
  Json pages = Json::array();
  for (std::size_t i = 0; i < inspection.pages.size(); ++i) pages.push_back(page_json(inspection.pages[i], i));
  report["pages"] = std::move(pages);
  report["pdf_version"] = inspection.pdf_version;
  report["producer"] = optional_text(inspection.producer);
  Json repairs = Json::array();
  if (document.document) {
    for (const std::string& note : document.document->repair_notes()) repairs.push_back(note);
  }
  report["repairs"] = std::move(repairs);
  Json security = summarize_security(document);
  // summarize_security sets protected on both of its return paths, so reading it as a bool works.
  // It is true only when a document is loaded, which is what makes the dereference below valid.
  if (security["protected"].get<bool>()) {
    const auto& cos = *document.document;
    // False while an encryption change is pending. The order matters: security() is read only when
    // no change is pending, and in that case it is the handler summarize_security has already
    // found to be non-null.
    security["opened_as_owner"] = !cos.encryption_changed() && !cos.security()->opened_as_user;
  }
  report["security"] = std::move(security);
  report["subject"] = optional_text(inspection.subject);
  report["tagged"] = inspection.tagged;
  report["title"] = optional_text(inspection.title);
  report["warnings"] = inspection.warnings;
  // An optional bool gives three results: unset is null, true is dynamic and false is static. The
  // outer test asks whether a value exists, the inner one reads it.
  report["xfa"] = inspection.xfa ? Json(*inspection.xfa ? "dynamic" : "static") : Json(nullptr);
  report["xfa_layout"] = xfa_layout_json(document.xfa_layout);
  // An XFA form's opening notices are the ones the session keeps across rebuilds; other
  // documents keep none.
  report["xfa_warnings"] = document.notices;
  return report;
}

}  // namespace quirelet::automation
