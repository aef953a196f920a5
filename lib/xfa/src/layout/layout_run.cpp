// One layout run: the state over the template's page areas and data, the first page, the flow
// of the root subform and the page count written into the texts that show it.
#include <string>

#include "quirelet/xfa/layout.hpp"
#include "quirelet/xfa/layout_steps.hpp"

namespace quirelet::xfa {
namespace {

void collect_field_values(const std::vector<XfaNode>& nodes, std::size_t depth,
                          std::unordered_map<std::string, std::string>& values);

// A named field's value text under its name; a later field of the same name replaces it.
void collect_field_value(const XfaField& field, std::unordered_map<std::string, std::string>& values) {
  if (!field.common.name) return;
  values.insert_or_assign(*field.common.name, caption_plain_text(field.value).value_or(std::string()));
}

void collect_subform_values(const XfaSubform& subform, std::size_t depth,
                            std::unordered_map<std::string, std::string>& values) {
  collect_field_values(subform.children, depth + 1, values);
  if (!subform.page_set) return;
  for (const XfaPageArea& area : *subform.page_set) collect_field_values(area.nodes, depth + 1, values);
}

void collect_field_values(const std::vector<XfaNode>& nodes, std::size_t depth,
                          std::unordered_map<std::string, std::string>& values) {
  if (depth > kMaxLayoutDepth) return;
  for (const XfaNode& node : nodes) {
    if (const XfaField* field = node.field()) {
      collect_field_value(*field, values);
    } else if (const XfaSubform* subform = node.subform()) {
      collect_subform_values(*subform, depth, values);
    } else if (const XfaArea* area = node.area()) {
      // An area only groups what it holds: a reference to a field inside one would otherwise show nothing.
      collect_field_values(area->children, depth + 1, values);
    } else if (const XfaExclGroup* group = node.excl_group()) {
      if (depth + 1 > kMaxLayoutDepth) continue;
      for (const XfaField& member : group->fields) collect_field_value(member, values);
    }
  }
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}

std::shared_ptr<const std::vector<XfaPageArea>> page_areas_of(const XfaSubform& root) {
  if (root.page_set && !root.page_set->empty())
    return std::make_shared<const std::vector<XfaPageArea>>(clone_page_areas(*root.page_set));
  XfaPageArea fallback;
  fallback.max_occur = std::nullopt;
  fallback.content_areas.push_back(XfaContentArea{36, 36, 540, 720});
  return std::make_shared<const std::vector<XfaPageArea>>(std::vector<XfaPageArea>{std::move(fallback)});
}

}  // namespace

std::expected<LaidOutForm, XfaError> layout_template_pages(const XfaTemplate& xfa_template, const XfaDataNode* data) {
  XfaLayoutState state;
  state.xfa_template = &xfa_template;
  state.page_set = page_areas_of(xfa_template.root);
  state.page_area_uses.assign(state.page_set->size(), 0);
  state.data = data;
  // The root counts as depth 0, so fields down to 64 levels below it count.
  collect_subform_values(xfa_template.root, 0, state.reference_values);

  if (auto started = start_new_page(state); !started) return std::unexpected(started.error());
  const XfaNode root(xfa_template.root.clone());
  if (takes_part(root.common())) {
    if (auto flowed = flow_subform(state, root, FlowOrigin{}, base_layout_context(), 0, 0); !flowed)
      return std::unexpected(flowed.error());
  }
  if (state.measure_count > kMaxMeasurements)
    return std::unexpected(XfaError::Message{"the form is nested too deeply to lay out"});

  const std::string page_count = std::to_string(state.pages.size());
  for (LaidOutPage& page : state.pages)
    for (PlacedItem& item : page.items)
      if (auto* text = std::get_if<PlacedItem::Text>(&item)) replace_all(text->text, kPageCountPlaceholder, page_count);
  return LaidOutForm{std::move(state.pages), std::move(state.notes), state.widget_count};
}

}  // namespace quirelet::xfa
