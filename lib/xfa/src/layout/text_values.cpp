// The layout's text services on its state: style conversions, the reference resolver, the room
// a caption claims and the placing of a text value as lines and underlines.
#include <algorithm>
#include <cmath>

#include "layout_numbers.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/xfa/text_layout.hpp"

namespace quirelet::xfa {
namespace {

// An embedded reference counts as content without being resolved. Values that are neither text nor
// rich text, apart from none, are not blank either.
bool caption_is_blank(const XfaValue& value) {
  if (std::holds_alternative<XfaValueNone>(value.value)) return true;
  if (const auto* text = std::get_if<XfaValueText>(&value.value)) return detail::is_blank(text->text);
  if (const auto* rich = std::get_if<XfaValueRichText>(&value.value)) {
    for (const XfaRichParagraph& paragraph : rich->paragraphs)
      for (const XfaRichRun& run : paragraph.runs)
        if (run.embed_ref || !detail::is_blank(run.text)) return false;
    return true;
  }
  return false;
}

std::string caption_text(const XfaValue& value) {
  if (const auto* text = std::get_if<XfaValueText>(&value.value)) return text->text;
  if (const auto* rich = std::get_if<XfaValueRichText>(&value.value)) return rich_text_to_plain(rich->paragraphs);
  return {};
}

}  // namespace

ParaStyle para_style_of(const InheritedStyle& style) {
  // The members are filled by position, so this order must follow the declaration of ParaStyle.
  return ParaStyle{style.line_height, style.margin_left, style.margin_right, style.space_above,
                   style.space_below, style.text_indent, style.v_align,      style.h_align};
}

TextStyle text_style_of(const InheritedStyle& style) {
  // An unset weight, posture or underline counts as off here, since there is nothing further to
  // inherit from. This initialiser is positional too.
  return TextStyle{detail::clamp_font_size(style.font_size), style.colour,
                   standard_typeface_of(style.typeface),     style.weight == XfaTriState::Yes,
                   style.posture == XfaTriState::Yes,        style.underline == XfaTriState::Yes};
}

// Page number fields are looked up before the stored values, so they win where both know the id.
// An unknown reference gives an empty text.
std::string resolve_reference_text(const XfaLayoutState& state, std::string_view reference) {
  if (state.xfa_template) {
    for (const XfaPageNumberField& field : state.xfa_template->page_number_fields) {
      if (field.id != reference) continue;
      // The final number of pages is not known while pages are still being laid out, so a
      // placeholder goes into the text, and it is the placeholder that gets measured.
      if (field.is_page_count) return std::string(kPageCountPlaceholder);
      // The number of pages in the state at the time of the call, so the same reference can give
      // different texts as the layout goes on.
      return std::to_string(state.pages.size());
    }
  }
  if (auto it = state.reference_values.find(std::string(reference)); it != state.reference_values.end())
    return it->second;
  return {};
}

EmbedResolver state_resolver(const XfaLayoutState& state) {
  // The state is captured by reference: the resolver must not outlive it, and it sees pages and
  // values added after it was made.
  return [&state](std::string_view reference) { return resolve_reference_text(state, reference); };
}

InheritedStyle caption_style(const InheritedStyle& style, const XfaCaption& caption) {
  InheritedStyle out = derive_inherited_style(style, caption.font, caption.para);
  // Clamped again because the caption's own font may have brought in a new size.
  out.font_size = detail::clamp_font_size(out.font_size);
  return out;
}

std::vector<XfaRichParagraph> value_paragraphs(const XfaValue& value) {
  if (const auto* rich = std::get_if<XfaValueRichText>(&value.value)) return clone_xfa_paragraphs(rich->paragraphs);
  if (const auto* text = std::get_if<XfaValueText>(&value.value)) return plain_text_paragraphs(text->text);
  // Values of other kinds still give the paragraphs of an empty text, so callers need no special
  // case.
  return plain_text_paragraphs("");
}

// The reserve is a width for captions on the left or right and a height for the other placements.
// No result means that the caption takes no room at all.
std::optional<CaptionExtent> caption_extent(const XfaLayoutState& state, const XfaField& field, double width,
                                            const InheritedStyle& style) {
  if (!field.caption || field.ui_kind == XfaUiKind::Button) return std::nullopt;
  const XfaCaption& caption = *field.caption;
  if (caption.presence == XfaPresence::Hidden || caption.presence == XfaPresence::Inactive) return std::nullopt;
  // A blank caption with an explicit reserve still keeps its room, so the field's content stays
  // where the form put it.
  if (caption_is_blank(caption.value) && !caption.reserve) return std::nullopt;
  CaptionExtent extent;
  extent.placement = caption.placement == XfaCaptionPlacement::Inline ? XfaCaptionPlacement::Left : caption.placement;
  if (caption.reserve) {
    extent.reserve = *caption.reserve;
  } else if (extent.placement == XfaCaptionPlacement::Left || extent.placement == XfaCaptionPlacement::Right) {
    // Only what the width estimate needs is derived here, the caption's own font settings going
    // before the inherited ones.
    const StandardTypeface typeface = standard_typeface_of(caption.font.typeface.value_or(style.typeface));
    const double size = detail::clamp_font_size(caption.font.size.value_or(style.font_size));
    const XfaTriState weight = caption.font.weight != XfaTriState::Unset ? caption.font.weight : style.weight;
    const double text_width =
        estimated_text_width(caption_text(caption.value), size, typeface, weight == XfaTriState::Yes) + 2;
    // The caption may take at most 0.6 of the field. In a width of 200 the limit is 120: a text of
    // 80 reserves 82 with the 2 added above, one of 150 is cut to 120.
    const double limit = 0.6 * width;
    // With a NaN width there is no usable limit, and the text width stands alone.
    extent.reserve = std::isnan(limit) ? text_width : std::min(text_width, limit);
  } else {
    // Above or below the field the caption can wrap over the full width, so its wrapped height is
    // what counts.
    const InheritedStyle own = caption_style(style, caption);
    extent.reserve = measure_rich_text_height(value_paragraphs(caption.value), width, para_style_of(own),
                                              text_style_of(own), state_resolver(state));
  }
  return extent;
}

// Values other than text and rich text place nothing and are no error. If a push fails, its error
// is returned at once and the items already pushed stay in the state.
std::expected<void, XfaError> place_text_value(XfaLayoutState& state, const XfaValue& value, const PlacementRect& box,
                                               const InheritedStyle& style) {
  if (!std::holds_alternative<XfaValueText>(value.value) && !std::holds_alternative<XfaValueRichText>(value.value))
    return {};
  TextLayout layout =
      layout_rich_text(value_paragraphs(value), box, para_style_of(style), text_style_of(style), state_resolver(state));
  for (PlacedRun& run : layout.runs) {
    if (run.underline) {
      const double size = run.font.size;
      // The same estimate with the same inputs as in the layout, so the line spans exactly the
      // run. It has to be taken before the text is moved into its item below.
      const double width = estimated_text_width(run.text, size, run.font.typeface, run.font.bold);
      // y grows downwards, so this lies below the baseline: 1 unit at size 10, with a thickness of
      // 0.6. Below size 5 the thickness stays at 0.3.
      const double y = run.y + 0.1 * size;
      if (auto pushed = push_placed_item(
              state, PlacedItem::Line{run.x, y, run.x + width, y, std::max(0.06 * size, 0.3), run.font.colour, false});
          !pushed)
        return pushed;
    }
    // Blank runs add no text item, though an underlined one has already drawn its line.
    if (!detail::is_blank(run.text)) {
      if (auto pushed = push_placed_item(state, PlacedItem::Text{std::move(run.text), run.font, run.x, run.y}); !pushed)
        return pushed;
    }
  }
  return {};
}

}  // namespace quirelet::xfa
