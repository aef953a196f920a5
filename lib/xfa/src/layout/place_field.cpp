// Borders, pictures, fields with their captions, values and widgets, and radio-button groups.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "../base64.hpp"
#include "layout_numbers.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/xfa/field_data.hpp"
#include "quirelet/xfa/layout_steps.hpp"

namespace quirelet::xfa {
namespace {

// The base64 length of 32 MB: 33,554,432 bytes need 11,184,811 groups of up to three bytes, and
// each group takes four characters.
constexpr std::size_t kMaxPictureBase64 = 44'739'244;

std::string trimmed(std::string_view text) {
  return std::string(base::trim_unicode_white_space(text));
}

// A field "total" with index 2 under "form[0].page[0]" gives "form[0].page[0].total[2]". Unnamed
// fields use "field", and an empty parent path adds no leading dot. The result is parsed again to
// find the field's data, so its shape must suit parse_som_path.
std::string field_som_path(const LayoutContext& parent, const XfaField& field, std::uint64_t index) {
  std::string path = parent.som_path;
  if (!path.empty()) path += '.';
  path += field.common.name.value_or("field");
  path += '[' + std::to_string(index) + ']';
  return path;
}

// The data node the path reaches, walking the first child of each step's name and index.
const XfaDataNode* walk_data(const XfaLayoutState& state, std::string_view path) {
  if (!state.data) return nullptr;
  return resolve_data_path(*state.data, parse_som_path(path));
}

std::optional<std::string> template_text(const XfaValue& value) {
  return caption_plain_text(value);
}

// The origin moves by the full left and top margins even when the margins exceed the rectangle; in
// that case the size is held at zero instead of going negative.
PlacementRect shrink(const PlacementRect& r, const XfaMargin& m) {
  return {r.x + m.left, r.y + m.top, detail::non_negative(r.w - m.left - m.right),
          detail::non_negative(r.h - m.top - m.bottom)};
}

// Looks at the leading bytes alone, so a match says nothing about the rest of the picture. Each
// size test comes before the indexing it guards, and empty or short input gives false.
bool is_picture(const std::vector<std::uint8_t>& b) {
  static constexpr std::uint8_t kPng[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8) return true;
  if (b.size() >= 8 && std::equal(kPng, kPng + 8, b.begin())) return true;
  if (b.size() >= 6 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8' && (b[4] == '7' || b[4] == '9') &&
      b[5] == 'a')
    return true;
  return false;
}

// A usable picture in the data wins over the template's image. Each way the data can be rejected
// leaves a note and keeps picture empty, so the template's image, if there is one, is drawn
// instead.
std::expected<void, XfaError> place_image_field(XfaLayoutState& state, const XfaField& field, const std::string& som,
                                                const PlacementRect& box) {
  const std::string label = field.common.name.value_or("an image field");
  std::optional<std::vector<std::uint8_t>> picture;
  if (const XfaDataNode* node = walk_data(state, som)) {
    std::string text;
    // The reservation is capped so that an oversized node cannot ask for more than the limit. The
    // extra character is the one that shows the limit was passed.
    text.reserve(std::min(node->value.size(), kMaxPictureBase64 + 1));
    for (char c : node->value) {
      // White space is dropped before counting, so line breaks in wrapped base64 don't use up the
      // limit.
      if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
      text += c;
      if (text.size() > kMaxPictureBase64) break;
    }
    if (text.size() > kMaxPictureBase64) {
      add_layout_note(state, label + ": the picture in the data is larger than 32 MB and is left out");
    } else if (auto bytes = detail::decode_base64(text); !bytes) {
      add_layout_note(state, label + ": the data holds no readable picture (not base64) and is left out");
    } else if (!is_picture(*bytes)) {
      add_layout_note(state, label + ": the picture in the data is not a JPEG, PNG or GIF and is left out");
    } else {
      picture = std::move(*bytes);
    }
  }
  // A default-constructed result means success, so a field with neither kind of picture draws
  // nothing and still reaches the note below.
  std::expected<void, XfaError> placed;
  if (picture) {
    placed = place_image_value(state, *picture, "", box);
  } else if (const auto* image = std::get_if<XfaValueImage>(&field.value.value)) {
    placed = place_image_value(state, image->data, image->content_type, box);
  }
  if (!placed) return placed;
  add_layout_note(state, "image fields show their picture; a new picture can't be chosen yet");
  return {};
}

struct Boxes {
  std::optional<PlacementRect> caption;
  PlacementRect value;
};

// Cuts a strip of the reserved size from one side for the caption and leaves the rest for the
// value. With content at x 0, width 200 and a reserve of 60, Right puts the caption at 140 and the
// value at 0 with width 140; the default puts the caption at 0 and the value at 60. Without an
// extent the value gets everything. The caption strip is capped at the content's size.
Boxes caption_geometry(const std::optional<CaptionExtent>& extent, const PlacementRect& content) {
  if (!extent) return {std::nullopt, content};
  const double r = detail::non_negative(extent->reserve);
  const auto [cx, cy, cw, ch] = content;
  switch (extent->placement) {
    case XfaCaptionPlacement::Right:
      return {PlacementRect{cx + cw - std::min(r, cw), cy, std::min(r, cw), ch}, PlacementRect{cx, cy, cw - r, ch}};
    case XfaCaptionPlacement::Top:
      return {PlacementRect{cx, cy, cw, detail::non_negative(std::min(r, ch))},
              PlacementRect{cx, cy + r, cw, detail::non_negative(ch - r)}};
    case XfaCaptionPlacement::Bottom: {
      const double h = detail::non_negative(std::min(r, ch));
      return {PlacementRect{cx, cy + ch - std::min(r, ch), cw, h},
              PlacementRect{cx, cy, cw, detail::non_negative(ch - r)}};
    }
    default: return {PlacementRect{cx, cy, std::min(r, cw), ch}, PlacementRect{cx + r, cy, cw - r, ch}};
  }
}

PlacedFont widget_font(const InheritedStyle& style) {
  double size = style.font_size;
  // NaN compares false with every bound, so it is replaced before the clamp instead of being left
  // to it.
  if (std::isnan(size)) size = 1;
  return PlacedFont{detail::clamp_font_size(size), style.colour, standard_typeface_of(style.typeface),
                    style.weight == XfaTriState::Yes, style.posture == XfaTriState::Yes};
}

}  // namespace

// Pushes the fill before the edges, so the edges follow it in the item list. Callers likewise
// place a border before the content it surrounds. A border that isn't visible adds nothing and
// counts as success.
std::expected<void, XfaError> place_border(XfaLayoutState& state, const XfaBorder& border, const PlacementRect& rect) {
  if (border.presence != XfaPresence::Visible) return {};
  const auto [x, y, W, H] = rect;
  if (border.fill) {
    if (auto pushed = push_placed_item(state, PlacedItem::FillRect{x, y, W, H, *border.fill}); !pushed) return pushed;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    const XfaEdge& edge = border.edges[i];
    // The negated comparison also skips a NaN thickness, which the clamp below would pass through.
    if (edge.presence != XfaPresence::Visible || !(edge.thickness > 0)) continue;
    const double w = std::clamp(edge.thickness, 0.1, 20.0);
    // Relief edges get a fixed grey in place of their own colour.
    const XfaColor colour = edge.stroke == XfaStroke::Relief ? XfaColor{0.55, 0.55, 0.55} : edge.color;
    const bool dashed = edge.stroke == XfaStroke::Dashed || edge.stroke == XfaStroke::Dotted;
    PlacedItem::Line line{0, 0, 0, 0, w, colour, dashed};
    // Edges are stored as top, right, bottom, left. Each line's centre sits half its width inside
    // the rectangle, so the stroke doesn't spill out: with a width of 2 and y at 100, the top line
    // runs at 101 and covers 100 to 102.
    switch (i) {
      case 0: line.x1 = x, line.y1 = y + w / 2, line.x2 = x + W, line.y2 = y + w / 2; break;
      case 1: line.x1 = x + W - w / 2, line.y1 = y, line.x2 = x + W - w / 2, line.y2 = y + H; break;
      case 2: line.x1 = x, line.y1 = y + H - w / 2, line.x2 = x + W, line.y2 = y + H - w / 2; break;
      default: line.x1 = x + w / 2, line.y1 = y, line.x2 = x + w / 2, line.y2 = y + H; break;
    }
    if (auto pushed = push_placed_item(state, line); !pushed) return pushed;
  }
  return {};
}

// Fits the picture into the rectangle with its proportions kept, against the top left corner and
// not centred. A 400 by 200 pixel picture in a 100 by 100 box has scale min(0.25, 0.5) = 0.25 and
// becomes 100 by 50. When the pixel size can't be read or is over the limits, the item takes the
// whole rectangle.
std::expected<void, XfaError> place_image_value(XfaLayoutState& state, std::span<const std::uint8_t> bytes,
                                                std::string_view content_type, const PlacementRect& rect) {
  double width = rect.w;
  double height = rect.h;
  if (const auto pixels = image_pixel_size(bytes);
      pixels && pixels->first <= 65535 && pixels->second <= 65535 &&
      static_cast<std::uint64_t>(pixels->first) * pixels->second < 20'000'001 && rect.w > 0 && rect.h > 0) {
    const double scale = std::min(rect.w / pixels->first, rect.h / pixels->second);
    width = detail::non_negative(scale * pixels->first);
    height = detail::non_negative(scale * pixels->second);
  }
  // The bytes are copied because the span may point at a buffer that ends with the caller, as the
  // decoded picture in place_image_field does.
  return push_placed_item(
      state, PlacedItem::Image{std::string(content_type),
                               base::SharedBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), rect.x, rect.y,
                               width, height});
}

// Draws the border and caption first, then branches on the kind. Pictures, barcodes, unknown kinds
// and non-interactive fields return early with page content or nothing; the rest fill in one
// widget that is pushed at the end. radio is null outside an exclusion group.
std::expected<void, XfaError> place_field(XfaLayoutState& state, const XfaField& field, const PlacementRect& rect,
                                          const LayoutContext& parent, const RadioGroupMember* radio,
                                          std::uint64_t index) {
  const bool button = field.ui_kind == XfaUiKind::Button;
  // A button's own border is not drawn on the page; its look comes from ui_border and goes into
  // the widget.
  if (field.common.border && !button) {
    if (auto placed = place_border(state, *field.common.border, rect); !placed) return placed;
  }
  const InheritedStyle style = derive_inherited_style(parent.style, field.common);
  const PlacementRect content = shrink(rect, field.common.margin);
  // The caption inherits from the parent and not from the field, so it is measured with
  // parent.style, and its own font and paragraph settings are added to that same base below.
  const std::optional<CaptionExtent> extent = caption_extent(state, field, content.w, parent.style);
  const Boxes boxes = caption_geometry(extent, content);
  if (field.caption && boxes.caption && field.caption->presence == XfaPresence::Visible) {
    const InheritedStyle own = derive_inherited_style(parent.style, field.caption->font, field.caption->para);
    if (auto placed = place_text_value(state, field.caption->value, *boxes.caption, own); !placed) return placed;
  }
  const XfaMargin& um = field.ui_margin;
  // Pictures and plain text go into this inset box. Widgets take boxes.value instead, and the ui
  // margin then matters to check buttons alone.
  const PlacementRect ui_box = shrink(boxes.value, um);
  const std::string som = field_som_path(parent, field, index);

  switch (field.ui_kind) {
    case XfaUiKind::ImageEdit: return place_image_field(state, field, som, ui_box);
    case XfaUiKind::Barcode: {
      add_layout_note(state, "barcode fields show their value as text, not as bars");
      std::optional<std::string> text;
      // A data node hides the template's text even when it is empty, so a barcode field with a
      // blank node stays blank.
      if (const XfaDataNode* node = walk_data(state, som)) {
        text = node->value;
      } else {
        text = template_text(field.value);
      }
      if (text && !detail::is_blank(*text))
        return place_text_value(state, XfaValue{XfaValueText{*text}}, ui_box, style);
      return {};
    }
    case XfaUiKind::Other: add_layout_note(state, "a field of an unknown kind is left blank"); return {};
    default: break;
  }
  // This comes before a unique name is requested, so a field drawn as plain text takes no widget
  // name. Buttons go on regardless of this access setting.
  if (field.access == XfaAccess::NonInteractive && !button) return place_text_value(state, field.value, ui_box, style);

  PlacedWidget widget;
  // A button shows its caption as its label, so font and alignment come from the caption, with the
  // parent's alignment as the fallback.
  if (button && field.caption) {
    const InheritedStyle own = derive_inherited_style(parent.style, field.caption->font, field.caption->para);
    widget.font = widget_font(own);
    widget.text_align = field.caption->para.h_align.value_or(parent.style.h_align);
  } else {
    widget.font = widget_font(style);
    widget.text_align = style.h_align;
  }
  // The name has to differ from the other widgets' names, while som keeps the indexed path that
  // leads to the field's data.
  widget.name = unique_field_name(state, field.common.name.value_or("field"));
  widget.som = som;
  widget.read_only = field.access == XfaAccess::ReadOnly || field.access == XfaAccess::Protected;

  // Data that is blank after trimming counts as absent, so the template's default takes over: data
  // of two spaces with a default of "5" makes the current value "5". The default is recorded in
  // the widget even when data wins.
  std::optional<std::string> data_value;
  if (state.data) {
    if (auto read = read_data_value(*state.data, parse_som_path(som))) {
      std::string t = trimmed(*read);
      if (!t.empty()) data_value = std::move(t);
    }
  }
  if (auto text = template_text(field.value)) {
    std::string d = field_value_text(field, trimmed(*text));
    if (!d.empty()) widget.default_value = std::move(d);
  }
  const std::optional<std::string> current = data_value ? data_value : widget.default_value;

  switch (field.ui_kind) {
    case XfaUiKind::PasswordEdit:
      widget.kind = WidgetKind::Password{};
      widget.value = current;
      break;
    case XfaUiKind::Signature: widget.kind = WidgetKind::Signature{}; break;
    case XfaUiKind::DateTimeEdit: {
      std::string picture = picture_to_date_format(field.edit_picture);
      // The display value has to be worked out first, because the next statement moves the format
      // string into the widget.
      if (current) widget.value = date_display_value(picture, *current);
      widget.kind = WidgetKind::Date{std::move(picture)};
      break;
    }
    case XfaUiKind::ChoiceList:
      widget.kind = WidgetKind::Choice{choice_item_pairs(field.display_items, field.save_items, 0), field.open_list,
                                       field.multi_select, field.text_entry};
      if (current) widget.value = field_value_text(field, *current);
      break;
    case XfaUiKind::CheckButton:
      // Inside a group the group decides which member is selected, so the member's own current
      // value is not used. The on value is copied into the widget as its kind, its item and, if
      // selected, its value.
      if (radio) {
        widget.kind = WidgetKind::Radio{std::string(radio->group_key), std::string(radio->on_value)};
        if (radio->selected) widget.value = std::string(radio->on_value);
        widget.items = {std::string(radio->on_value)};
      } else {
        // The first display item names the on state; "1" stands in when it is missing or blank.
        // The second item, if present, becomes the off entry.
        std::string on =
            !field.display_items.empty() && !detail::is_blank(field.display_items[0]) ? field.display_items[0] : "1";
        if (current && value_selects_on_state(*current, on)) widget.value = on;
        widget.items = {on, field.display_items.size() > 1 ? field.display_items[1] : std::string()};
        // The on text is moved here last, after the value and the items have taken their copies.
        widget.kind = WidgetKind::CheckBox{std::move(on)};
      }
      break;
    case XfaUiKind::Button: {
      std::string caption;
      if (field.caption)
        if (auto text = caption_plain_text(field.caption->value)) caption = trimmed(*text);
      widget.kind = WidgetKind::Button{std::move(caption)};
      break;
    }
    default:
      widget.kind = WidgetKind::Text{};
      widget.value = current;
      break;
  }

  ResolvedBorder look;
  if (button) {
    // A button without a ui border gets an explicit empty look of width 0 and does not go through
    // resolve_border.
    look = field.ui_border ? resolve_border(field.ui_border, false)
                           : ResolvedBorder{std::nullopt, std::nullopt, 0, EdgeMode::None};
    widget.click_action = click_button_action(field.events);
  } else {
    look = resolve_border(field.ui_border, field.ui_kind == XfaUiKind::CheckButton);
  }
  widget.border_colour = look.border_colour;
  widget.background_colour = look.background_colour;
  widget.border_width = look.border_width;
  widget.border_style = look.border_style;
  // place_exclusion_group has already put the member's own tip, or else the group's, into
  // radio->tooltip, so this order lets a member without a tip show the group's.
  widget.tooltip = radio && radio->tooltip ? radio->tooltip : field.tool_tip;
  widget.max_length = field.max_chars;
  widget.multiline = field.multi_line;

  const PlacementRect& vb = boxes.value;
  if (field.ui_kind == XfaUiKind::CheckButton) {
    // The box is square and no larger than the value area, which counts as at least 1 each way. In
    // an area 100 wide and 18 high with the default size of 10, the side is 10; middle alignment
    // puts it 4 below the top, and bottom alignment 8 below, less the bottom margin.
    const double side = std::min({field.check_size.value_or(10), std::max(vb.w, 1.0), std::max(vb.h, 1.0)});
    widget.x = vb.x + um.left;
    if (style.v_align == XfaVAlign::Top) {
      widget.y = vb.y + um.top;
    } else if (style.v_align == XfaVAlign::Middle) {
      widget.y = vb.y + (vb.h - side) / 2;
    } else {
      widget.y = vb.y + vb.h - side - um.bottom;
    }
    widget.width = widget.height = side;
  } else {
    widget.x = vb.x;
    widget.y = vb.y;
    widget.width = vb.w;
    widget.height = vb.h;
  }
  // Written as negations so that NaN sizes are dropped too. A caption reserve wider than the
  // content can bring a negative width here. The return comes before the count, so widget_count
  // covers just the widgets handed to push_placed_item.
  if (!(widget.width >= 1) || !(widget.height >= 1)) return {};
  ++state.widget_count;
  return push_placed_item(state, PlacedItem::Widget{std::move(widget)});
}

// Works in two passes: the first measures the members and fixes their positions, the second hands
// each one to place_field with the group's key and its own on value. The group's data value is
// read once and compared with each on value, so without data no member is selected.
std::expected<void, XfaError> place_exclusion_group(XfaLayoutState& state, const XfaExclGroup& group,
                                                    const PlacementRect& rect, const LayoutContext& parent,
                                                    std::size_t depth, std::uint64_t index) {
  if (group.common.border) {
    if (auto placed = place_border(state, *group.common.border, rect); !placed) return placed;
  }
  const LayoutContext context = derive_layout_context(parent, group.common, index);
  std::optional<std::string> data_value;
  if (const XfaDataNode* node = walk_data(state, context.som_path)) data_value = node->value;
  const XfaMargin& m = group.common.margin;
  const double cx = rect.x + m.left;
  const double cy = rect.y + m.top;
  const double cw = detail::non_negative(rect.w - m.left - m.right);
  // Requested once, before the loop, because the shared key is what ties the radio buttons
  // together. A fresh name for each member would split them into separate groups.
  const std::string key = unique_field_name(state, group.common.name.value_or("group"));

  std::vector<FlowPlacement> placements;
  if (group.layout_kind == XfaLayoutKind::Position || group.layout_kind == XfaLayoutKind::Tb) {
    // Members that don't take part add no height, so later ones move up. Members of height 15 and
    // 20 start at 0 and 15, and the next at 35.
    double running = 0;
    for (std::size_t i = 0; i < group.fields.size(); ++i) {
      const XfaNodeCommon& common = group.fields[i].common;
      if (!takes_part(common)) continue;
      if (group.layout_kind == XfaLayoutKind::Position) {
        // A positioned member is measured with the width to the right of its x, but with no less
        // than 1: a content width of 200 leaves 50 at x 150, and 1 at x 250.
        const NodeSize size =
            measure_field(state, group.fields[i], std::max(cw - common.x.value_or(0), 1.0), context.style, depth + 1);
        placements.push_back({i, common.x.value_or(0), common.y.value_or(0), size.width, size.height});
      } else {
        const NodeSize size = measure_field(state, group.fields[i], cw, context.style, depth + 1);
        placements.push_back({i, 0, running, size.width, size.height});
        running += size.height;
      }
    }
  } else {
    placements = flow_field_lines(state, group.fields, cw, context.style, depth).placements;
  }

  // Same-name indices of the members, counted once over the whole list.
  std::vector<std::uint64_t> member_indices(group.fields.size(), 0);
  // Members that don't take part are counted too, so the third member named "opt" stays opt[2]
  // when the second is skipped. Unnamed members keep 0. The keys are views into group.fields,
  // which must not change while the map is in use.
  std::unordered_map<std::string_view, std::uint64_t> seen;
  for (std::size_t i = 0; i < group.fields.size(); ++i)
    if (group.fields[i].common.name) member_indices[i] = seen[*group.fields[i].common.name]++;

  for (const FlowPlacement& placement : placements) {
    const XfaField& member = group.fields[placement.index];
    // The fallback on value is the member's place in the whole field list, starting at 1. It
    // doesn't shift when an earlier member is left out: the third member is "3" either way.
    const std::string on = !member.display_items.empty() && !detail::is_blank(member.display_items[0])
                               ? member.display_items[0]
                               : std::to_string(placement.index + 1);
    RadioGroupMember radio{member.tool_tip ? member.tool_tip : group.tool_tip, key, on,
                           data_value && *data_value == on};
    const std::uint64_t member_index = member_indices[placement.index];
    const PlacementRect box{cx + placement.x, cy + placement.y, placement.width,
                            detail::non_negative(placement.height)};
    // radio lives for this iteration alone; place_field copies the strings it needs into the
    // widget.
    if (auto placed = place_field(state, member, box, context, &radio, member_index); !placed) return placed;
  }
  return {};
}

}  // namespace quirelet::xfa
