// Every placed widget of a laid-out form becomes a real AcroForm field: the widget annotation
// merged with its field, or a kid of its radio group's parent field.
#include <algorithm>
#include <cmath>

#include "../text.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/xfa/field_data.hpp"
#include "quirelet/xfa/pdf_writer.hpp"

namespace quirelet::xfa {

namespace {

constexpr std::int64_t kReadOnly = 1;
constexpr std::int64_t kMultiLine = 4096;
constexpr std::int64_t kPassword = 8192;
constexpr std::int64_t kNoToggleToOff = 16384;
constexpr std::int64_t kRadio = 32768;
constexpr std::int64_t kPushButton = 65536;
constexpr std::int64_t kCombo = 131072;
constexpr std::int64_t kEdit = 262144;
constexpr std::int64_t kMultiSelect = 2097152;
constexpr std::uint64_t kMaxLength = 100'000;

cos::CosObject name(std::string_view bytes) {
  return cos::CosObject::new_name(bytes);
}

cos::CosObject text(std::string_view value) {
  return cos::CosObject(cos::CosString::from_text(value));
}

cos::CosObject clamped_colour(const XfaColor& c) {
  const auto unit = [](double v) { return cos::CosObject(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0)); };
  cos::CosArray components;
  for (const double v : {c.r, c.g, c.b}) components.push_back(unit(v));
  return cos::CosObject(std::move(components));
}

cos::CosObject numbers(std::initializer_list<double> values) {
  cos::CosArray array;
  for (const double v : values) array.emplace_back(v);
  return cos::CosObject(std::move(array));
}

// The non-empty lines of a multi-select value, or the whole value.
std::vector<std::string> selected_values(bool multi_select, std::string_view value) {
  std::vector<std::string> out;
  if (!multi_select) {
    out.emplace_back(value);
    return out;
  }
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find('\n', start);
    if (end == std::string_view::npos) end = value.size();
    std::string_view line = value.substr(start, end - start);
    if (!line.empty() && line.back() == '\r' && end < value.size()) line.remove_suffix(1);
    if (!line.empty()) out.emplace_back(line);
    start = end + 1;
  }
  return out;
}

void set_text_alignment(cos::CosDictionary& dict, XfaHAlign align) {
  if (align == XfaHAlign::Center) dict.set("Q", cos::CosObject(1));
  if (align == XfaHAlign::Right) dict.set("Q", cos::CosObject(2));
}

void set_text_keys(cos::CosDictionary& dict, const PlacedWidget& widget, std::int64_t& flags) {
  dict.set("FT", name("Tx"));
  if (widget.multiline) flags |= kMultiLine;
  if (std::holds_alternative<WidgetKind::Password>(widget.kind)) flags |= kPassword;
  if (widget.max_length) {
    dict.set("MaxLen", cos::CosObject(static_cast<std::int64_t>(std::min(*widget.max_length, kMaxLength))));
  }
  set_text_alignment(dict, widget.text_align);
  if (widget.value) dict.set("V", text(*widget.value));
  if (widget.default_value) dict.set("DV", text(*widget.default_value));
  if (const auto* date = std::get_if<WidgetKind::Date>(&widget.kind)) {
    const std::string picture = "(\"" + date->date_picture + "\");";
    cos::CosDictionary actions;
    actions.set("F", javascript_action("AFDate_FormatEx" + picture));
    actions.set("K", javascript_action("AFDate_KeystrokeEx" + picture));
    dict.set("AA", cos::CosObject(std::move(actions)));
  }
}

void set_choice_keys(cos::CosDictionary& dict, const PlacedWidget& widget, const WidgetKind::Choice& choice,
                     std::int64_t& flags) {
  dict.set("FT", name("Ch"));
  if (!choice.list_box) flags |= kCombo | (choice.editable ? kEdit : 0);
  if (choice.multiple_selection) flags |= kMultiSelect;
  cos::CosArray options;
  for (const auto& [export_text, display] : choice.options) {
    if (export_text == display) {
      options.push_back(text(export_text));
    } else {
      cos::CosArray pair;
      pair.push_back(text(export_text));
      pair.push_back(text(display));
      options.emplace_back(std::move(pair));
    }
  }
  dict.set("Opt", cos::CosObject(std::move(options)));
  set_text_alignment(dict, widget.text_align);
  if (widget.value) {
    dict.set("V", choice_value_object(choice.multiple_selection, *widget.value));
    std::vector<std::int64_t> indices;
    for (const std::string& selected : selected_values(choice.multiple_selection, *widget.value)) {
      const auto match = std::ranges::find_if(choice.options, [&](const auto& o) { return o.first == selected; });
      if (match != choice.options.end()) indices.push_back(match - choice.options.begin());
    }
    std::ranges::sort(indices);
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    if (!indices.empty()) {
      cos::CosArray array;
      for (const std::int64_t i : indices) array.emplace_back(i);
      dict.set("I", cos::CosObject(std::move(array)));
    }
  }
  if (widget.default_value) dict.set("DV", choice_value_object(choice.multiple_selection, *widget.default_value));
}

cos::CosObject on_off_appearance(cos::CosDocument& document, const std::string& on, const PlacedWidget& widget) {
  cos::CosDictionary states;
  states.set(on, empty_appearance_stream(document, widget.width, widget.height));
  states.set("Off", empty_appearance_stream(document, widget.width, widget.height));
  cos::CosDictionary appearance;
  appearance.set("N", cos::CosObject(std::move(states)));
  return cos::CosObject(std::move(appearance));
}

void set_check_box_keys(XfaPdfWriter& writer, cos::CosDictionary& dict, const PlacedWidget& widget,
                        const WidgetKind::CheckBox& box) {
  dict.set("FT", name("Btn"));
  const std::string on = on_state_name(box.on_value);
  const std::string_view state = widget.value ? std::string_view(on) : std::string_view("Off");
  dict.set("V", name(state));
  dict.set("AS", name(state));
  if (widget.default_value && value_selects_on_state(*widget.default_value, on)) dict.set("DV", name(on));
  dict.set("AP", on_off_appearance(writer.document, on, widget));
  cos::CosArray items;
  for (const std::string& item : widget.items) items.push_back(text(item));
  dict.set("QZItems", cos::CosObject(std::move(items)));
}

// The parent field of a radio group, made when its first kid is written.
RadioGroup& radio_group(XfaPdfWriter& writer, const PlacedWidget& widget, const WidgetKind::Radio& radio) {
  if (const auto found = writer.radio_groups.find(radio.group_key); found != writer.radio_groups.end()) {
    return found->second;
  }
  const std::size_t dot = widget.som.rfind('.');
  const std::string_view group_som =
      dot == std::string::npos ? std::string_view(widget.som) : std::string_view(widget.som).substr(0, dot);
  cos::CosDictionary parent;
  parent.set("FT", name("Btn"));
  parent.set("Ff", cos::CosObject(kRadio | kNoToggleToOff));
  parent.set("T", text(radio.group_key));
  parent.set("V", name("Off"));
  parent.set("DA", cos::CosObject::new_string(field_default_appearance(widget.font)));
  parent.set("Kids", cos::CosObject(cos::CosArray{}));
  parent.set("QZSom", text(group_som));
  const cos::ObjectId id{writer.document.add_object(cos::CosObject(std::move(parent))), 0};
  writer.new_fields.push_back(id);
  ++writer.field_count;
  return writer.radio_groups.emplace(radio.group_key, RadioGroup{id, {}}).first->second;
}

void set_radio_keys(XfaPdfWriter& writer, cos::CosDictionary& dict, const PlacedWidget& widget,
                    const WidgetKind::Radio& radio) {
  const RadioGroup& group = radio_group(writer, widget, radio);
  dict.set("Parent", cos::CosObject(group.parent));
  const std::string on = on_state_name(radio.on_value);
  dict.set("AS", name(widget.value ? std::string_view(on) : std::string_view("Off")));
  if (widget.value) writer.radio_values.insert_or_assign(radio.group_key, on);
  dict.set("AP", on_off_appearance(writer.document, on, widget));
  // The parent carries the group's appearance.
  dict.remove("DA");
}

void set_button_keys(cos::CosDictionary& dict, cos::CosDictionary& characteristics, const PlacedWidget& widget,
                     const WidgetKind::Button& button, std::int64_t& flags) {
  dict.set("FT", name("Btn"));
  characteristics.set("CA", text(button.caption));
  flags |= kPushButton;
  if (!widget.click_action) return;
  cos::CosDictionary action;
  if (std::holds_alternative<ButtonAction::ResetForm>(*widget.click_action)) {
    action.set("S", name("ResetForm"));
  } else if (std::holds_alternative<ButtonAction::Print>(*widget.click_action)) {
    action.set("S", name("Named"));
    action.set("N", name("Print"));
  } else if (std::holds_alternative<ButtonAction::SaveAs>(*widget.click_action)) {
    action.set("S", name("Named"));
    action.set("N", name("SaveAs"));
  } else if (const auto* uri = std::get_if<ButtonAction::Uri>(&*widget.click_action)) {
    action.set("S", name("URI"));
    action.set("URI", cos::CosObject::new_string(uri->url));
  } else {
    // The scripting host runs the click script itself when the button is pressed.
    dict.set("QZXfaClick", cos::CosObject(true));
    return;
  }
  dict.set("A", cos::CosObject(std::move(action)));
}

}  // namespace

std::string on_state_name(std::string_view value) {
  const std::string_view trimmed = detail::trim(value);
  std::string out;
  base::for_each_code_point(trimmed, [&](char32_t c) {
    const bool delimiter =
        c < 0x80 && std::string_view("()<>[]{}/%#").find(static_cast<char>(c)) != std::string_view::npos;
    if (detail::is_white_space(c) || c < 32 || (c >= 127 && c <= 159) || delimiter) {
      out += '_';
    } else {
      base::append_utf8(out, c);
    }
  });
  if (out.empty() || out == "Off") return "Yes";
  return out;
}

cos::CosObject empty_appearance_stream(cos::CosDocument& document, double width, double height) {
  cos::CosDictionary dict;
  dict.set("Type", name("XObject"));
  dict.set("Subtype", name("Form"));
  dict.set("BBox", numbers({0.0, 0.0, width, height}));
  const std::uint32_t number = document.add_object(cos::CosObject(cos::CosStream::make(std::move(dict), {})));
  return cos::CosObject(cos::ObjectId{number, 0});
}

cos::CosObject choice_value_object(bool multi_select, std::string_view value) {
  if (!multi_select) return text(value);
  const std::vector<std::string> lines = selected_values(true, value);
  if (lines.size() == 1) return text(lines.front());
  cos::CosArray array;
  for (const std::string& line : lines) array.push_back(text(line));
  return cos::CosObject(std::move(array));
}

std::optional<std::size_t> find_launch_url(std::string_view text) {
  const std::size_t at = text.find("launchURL(");
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

std::optional<std::size_t> find_quote(std::string_view text) {
  const std::size_t at = text.find_first_of("'\"");
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

cos::ObjectId write_field_widget(XfaPdfWriter& writer, const PlacedWidget& widget, double page_height,
                                 std::uint32_t page_number) {
  cos::CosDictionary dict;
  dict.set("Type", name("Annot"));
  dict.set("Subtype", name("Widget"));
  dict.set("F", cos::CosObject(4));
  dict.set("P", cos::CosObject(cos::ObjectId{page_number, 0}));
  dict.set("Rect", numbers({widget.x, page_height - (widget.y + widget.height), widget.x + widget.width,
                            page_height - widget.y}));
  dict.set("DA", cos::CosObject::new_string(field_default_appearance(widget.font)));
  if (widget.tooltip) dict.set("TU", text(*widget.tooltip));
  dict.set("QZSom", text(widget.som));
  const bool bordered = widget.border_style != EdgeMode::None;
  cos::CosDictionary characteristics;
  if (widget.border_colour && bordered) characteristics.set("BC", clamped_colour(*widget.border_colour));
  if (widget.background_colour) characteristics.set("BG", clamped_colour(*widget.background_colour));
  cos::CosDictionary border;
  border.set("W", cos::CosObject(bordered ? std::clamp(widget.border_width, 0.1, 12.0) : 0.0));
  border.set("S", name(widget.border_style == EdgeMode::Underline ? "U" : "S"));
  dict.set("BS", cos::CosObject(std::move(border)));

  std::int64_t flags = widget.read_only ? kReadOnly : 0;
  const WidgetKind::Radio* radio = std::get_if<WidgetKind::Radio>(&widget.kind);
  if (const auto* choice = std::get_if<WidgetKind::Choice>(&widget.kind)) {
    set_choice_keys(dict, widget, *choice, flags);
  } else if (std::holds_alternative<WidgetKind::Signature>(widget.kind)) {
    dict.set("FT", name("Sig"));
  } else if (const auto* box = std::get_if<WidgetKind::CheckBox>(&widget.kind)) {
    set_check_box_keys(writer, dict, widget, *box);
  } else if (radio != nullptr) {
    set_radio_keys(writer, dict, widget, *radio);
  } else if (const auto* button = std::get_if<WidgetKind::Button>(&widget.kind)) {
    set_button_keys(dict, characteristics, widget, *button, flags);
  } else {
    set_text_keys(dict, widget, flags);
  }
  if (!characteristics.empty()) dict.set("MK", cos::CosObject(std::move(characteristics)));
  if (flags != 0) dict.set("Ff", cos::CosObject(flags));
  if (radio == nullptr) dict.set("T", text(widget.name));

  const cos::ObjectId id{writer.document.add_object(cos::CosObject(std::move(dict))), 0};
  if (radio != nullptr) {
    writer.radio_groups.at(radio->group_key).kids.push_back(id);
  } else {
    writer.new_fields.push_back(id);
    ++writer.field_count;
  }
  return id;
}

}  // namespace quirelet::xfa
