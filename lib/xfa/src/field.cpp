// Fields, draws and exclusion groups, with their events and scripts.
#include "template_readers.hpp"
#include "text.hpp"

namespace quirelet::xfa::detail {

namespace {

constexpr std::size_t kMaxEvents = 64;
constexpr std::size_t kMaxItems = 1000;
constexpr std::size_t kMaxNotesForItems = 100;

XfaUiKind ui_kind_of(std::string_view name) {
  if (name == "textEdit") return XfaUiKind::TextEdit;
  if (name == "numericEdit") return XfaUiKind::NumericEdit;
  if (name == "dateTimeEdit") return XfaUiKind::DateTimeEdit;
  if (name == "checkButton") return XfaUiKind::CheckButton;
  if (name == "choiceList") return XfaUiKind::ChoiceList;
  if (name == "button") return XfaUiKind::Button;
  if (name == "signature") return XfaUiKind::Signature;
  if (name == "imageEdit") return XfaUiKind::ImageEdit;
  if (name == "barcode") return XfaUiKind::Barcode;
  if (name == "passwordEdit") return XfaUiKind::PasswordEdit;
  return XfaUiKind::Other;
}

XfaAccess access_of(std::optional<std::string_view> word) {
  if (word == "readOnly") return XfaAccess::ReadOnly;
  if (word == "protected") return XfaAccess::Protected;
  if (word == "nonInteractive") return XfaAccess::NonInteractive;
  return XfaAccess::Open;
}

XfaCaptionPlacement placement_of(std::optional<std::string_view> word) {
  if (word == "right") return XfaCaptionPlacement::Right;
  if (word == "top") return XfaCaptionPlacement::Top;
  if (word == "bottom") return XfaCaptionPlacement::Bottom;
  if (word == "inline") return XfaCaptionPlacement::Inline;
  return XfaCaptionPlacement::Left;
}

std::optional<std::string> non_empty_trimmed(pugi::xml_node element) {
  if (!element) return std::nullopt;
  const std::string text = xfa_element_text(element);
  const std::string_view trimmed = trim(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> tool_tip_of(pugi::xml_node element) {
  const pugi::xml_node assist = child_element(element, "assist");
  return assist ? non_empty_trimmed(child_element(assist, "toolTip")) : std::nullopt;
}

// The first child of `ui` that names the field's kind.
pugi::xml_node ui_kind_element(pugi::xml_node ui) {
  for (pugi::xml_node c = ui.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view name = local_name(c);
    if (name != "extras" && name != "picture") return c;
  }
  return {};
}

bool is_flag(std::optional<std::string_view> value) {
  return value == "1" || value == "true";
}

bool marks_save_list(pugi::xml_node items) {
  return xfa_attribute(items, "save") == "1" || xfa_attribute(items, "presence") == "hidden";
}

void read_items(pugi::xml_node field, XfaField& result, Notes& notes) {
  std::vector<pugi::xml_node> lists;
  for (pugi::xml_node c = field.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && local_name(c) == "items") lists.push_back(c);
  if (lists.empty()) return;
  pugi::xml_node display = lists.front();
  for (pugi::xml_node list : lists)
    if (!marks_save_list(list)) {
      display = list;
      break;
    }
  pugi::xml_node save;
  for (pugi::xml_node list : lists)
    if (list != display && marks_save_list(list)) {
      save = list;
      break;
    }
  ParsedItems shown = parse_items(display);
  ParsedItems saved = save ? parse_items(save) : ParsedItems{};
  result.display_items = std::move(shown.texts);
  result.save_items = std::move(saved.texts);
  if (!result.save_items.empty())
    for (std::size_t i = result.save_items.size(); i < result.display_items.size(); ++i)
      result.save_items.push_back(result.display_items[i]);
  if ((shown.more || saved.more) && notes.size() < kMaxNotesForItems) {
    const auto name = xfa_attribute(field, "name");
    const std::string description = name ? "the choice list " + std::string(*name) : std::string("a choice list");
    notes.push_back(description + " has more than " + std::to_string(kMaxItems) + " items; the rest are left out");
  }
}

std::optional<std::string> validate_message_of(pugi::xml_node field) {
  const pugi::xml_node message = child_element(child_element(field, "validate"), "message");
  if (!message) return std::nullopt;
  pugi::xml_node chosen;
  for (pugi::xml_node c = message.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || local_name(c) != "text") continue;
    if (!chosen) chosen = c;
    if (xfa_attribute(c, "name") == "scriptTest") {
      chosen = c;
      break;
    }
  }
  return non_empty_trimmed(chosen);
}

bool has_numeric_value(pugi::xml_node value) {
  for (pugi::xml_node c = value.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view name = local_name(c);
    if (name == "float" || name == "decimal" || name == "integer") return true;
  }
  return false;
}

std::optional<XfaScript> script_of(pugi::xml_node field, std::string_view child, const char* activity) {
  const pugi::xml_node script = child_element(child_element(field, child), "script");
  if (!script) return std::nullopt;
  return parse_script(script, activity);
}

}  // namespace

ParsedItems parse_items(pugi::xml_node items) {
  ParsedItems result;
  for (pugi::xml_node c = items.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (result.texts.size() == kMaxItems) {
      result.more = true;
      break;
    }
    result.texts.push_back(xfa_element_text(c));
  }
  return result;
}

XfaScript parse_script(pugi::xml_node script, std::string activity) {
  XfaScript result;
  result.activity = std::move(activity);
  result.code = std::string(trim(xfa_element_text(script)));
  const auto content_type = xfa_attribute(script, "contentType");
  result.is_formcalc = !(content_type && ascii_lower(*content_type).find("javascript") != std::string::npos);
  return result;
}

std::vector<XfaScript> parse_events(pugi::xml_node element) {
  std::vector<XfaScript> events;
  std::size_t seen = 0;
  for (pugi::xml_node c = element.first_child(); c && seen < kMaxEvents; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || local_name(c) != "event") continue;
    ++seen;
    const pugi::xml_node script = child_element(c, "script");
    if (!script) continue;
    events.push_back(parse_script(script, std::string(xfa_attribute(c, "activity").value_or("click"))));
  }
  return events;
}

XfaDraw parse_draw(pugi::xml_node draw, Notes& notes) {
  XfaDraw result;
  result.common = parse_node_common(draw);
  result.value = parse_value(child_element(draw, "value"), notes);
  return result;
}

XfaExclGroup parse_excl_group(pugi::xml_node group, Notes& notes) {
  XfaExclGroup result;
  result.common = parse_node_common(group);
  result.layout_kind = parse_layout_kind(xfa_attribute(group, "layout"));
  for (pugi::xml_node c = group.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && local_name(c) == "field") result.fields.push_back(parse_field(c, notes));
  result.tool_tip = tool_tip_of(group);
  result.events = parse_events(group);
  return result;
}

XfaField parse_field(pugi::xml_node field, Notes& notes) {
  XfaField result;
  const pugi::xml_node ui = child_element(field, "ui");
  const pugi::xml_node kind = ui ? ui_kind_element(ui) : pugi::xml_node();
  if (kind) result.ui_kind = ui_kind_of(local_name(kind));
  const pugi::xml_node value = child_element(field, "value");
  if (const auto max_chars = xfa_attribute(child_element(value, "text"), "maxChars")) {
    const auto parsed = parse_unsigned(trim(*max_chars));
    if (parsed && *parsed != 0) result.max_chars = parsed;
  }
  result.events = parse_events(field);
  result.numeric = result.ui_kind == XfaUiKind::NumericEdit || (value && has_numeric_value(value));
  read_items(field, result, notes);
  if (result.ui_kind == XfaUiKind::ChoiceList) {
    const std::string_view open = xfa_attribute(kind, "open").value_or("onEntry");
    result.open_list = open == "always" || open == "multiSelect";
    result.multi_select = open == "multiSelect";
    result.text_entry = is_flag(xfa_attribute(kind, "textEntry"));
  }
  result.validate_message = validate_message_of(field);
  result.common = parse_node_common(field);
  if (kind) {
    result.ui_border = parse_border(child_element(kind, "border"));
    result.ui_margin = parse_margin(child_element(kind, "margin"));
    if (const auto size = xfa_attribute(kind, "size")) {
      const auto measured = parse_measurement(*size);
      if (measured && *measured > 0) result.check_size = measured;
    }
    result.is_round = xfa_attribute(kind, "shape") == "round";
    result.multi_line = is_flag(xfa_attribute(kind, "multiLine"));
  }
  if (const pugi::xml_node caption = child_element(field, "caption")) {
    XfaCaption c;
    if (const auto reserve = xfa_attribute(caption, "reserve")) {
      const auto measured = parse_measurement(*reserve);
      if (measured && *measured >= 0) c.reserve = measured;
    }
    c.presence = presence_attribute(caption);
    c.value = parse_value(child_element(caption, "value"), notes);
    c.font = parse_font(child_element(caption, "font"));
    c.para = parse_para(child_element(caption, "para"));
    c.placement = placement_of(xfa_attribute(caption, "placement"));
    result.caption = std::move(c);
  }
  result.value = parse_value(value, notes);
  result.tool_tip = tool_tip_of(field);
  result.access = access_of(xfa_attribute(field, "access"));
  if (ui) result.edit_picture = non_empty_trimmed(child_element(ui, "picture"));
  result.calculate = script_of(field, "calculate", "calculate");
  result.validate = script_of(field, "validate", "validate");
  return result;
}

}  // namespace quirelet::xfa::detail
