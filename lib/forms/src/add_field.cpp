// Creating one field with one widget on a page: the checks made before anything changes, the
// widget-and-field dictionary of each kind, the radio group a button joins or starts, and the
// links from the form and the page.
#include <algorithm>
#include <cmath>

#include "field_links.hpp"
#include "field_lookup.hpp"
#include "object_store.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_authoring.hpp"
#include "quirelet/forms/field_readers.hpp"
#include "quirelet/forms/text_rules.hpp"
#include "widget_appearance.hpp"

namespace quirelet::forms {

namespace {

// In user space units, compared after the corners are ordered; a side of exactly 4 is accepted.
constexpr double kSmallestSide = 4;
constexpr std::string_view kTextDa = "/Helv 12 Tf 0 g";
// Size 0 makes the font size automatic, as in the check box string below, while text and choice
// fields start at a fixed 12.
constexpr std::string_view kButtonDa = "/Helv 0 Tf 0 g";
constexpr std::string_view kCheckDa = "/ZaDb 0 Tf 0 g";
// The date pattern here and in the keystroke script must stay the same, or typing would be held to
// another pattern than the one shown.
constexpr std::string_view kDateFormat = "AFDate_FormatEx(\"mm/dd/yyyy\");";
constexpr std::string_view kDateKeystroke = "AFDate_KeystrokeEx(\"mm/dd/yyyy\");";
constexpr std::string_view kImportIcon = "event.target.buttonImportIcon();";

// Indexed by the kind's position among its alternatives, so the order of kBases must follow
// theirs; adding or moving a kind means changing this list too.
std::string_view name_base(const NewFieldKind& kind) {
  static constexpr std::string_view kBases[] = {"Text",     "Date",   "Check Box", "Group",    "Dropdown",
                                                "List Box", "Button", "Image",     "Signature"};
  return kBases[kind.index()];
}

// Taken when a field has exactly this full name or one below it.
bool name_taken(const std::vector<FormField>& fields, std::string_view name) {
  // The period test keeps near matches apart: "Text1" is taken by "Text1" and by "Text1.a", but
  // not by "Text10".
  return std::any_of(fields.begin(), fields.end(), [&](const FormField& f) {
    return f.name == name || (f.name.size() > name.size() && f.name.starts_with(name) && f.name[name.size()] == '.');
  });
}

// The base followed by n ("Text1", "Check Box1"), or none when a field already has that name.
std::optional<std::string> candidate_field_name(const std::vector<FormField>& fields, std::string_view base,
                                                std::uint64_t n) {
  std::string candidate = std::string(base) + std::to_string(n);
  if (name_taken(fields, candidate)) return std::nullopt;
  return candidate;
}

// The smaller and larger of two coordinates; a NaN gives way to a number.
std::pair<double, double> ordered(double a, double b) {
  // One NaN yields an empty span, which add_field then refuses as too small; two NaNs stay NaN and
  // fail its finite test. Swapped corners are put right: 100 and 20 become 20 and 100.
  if (std::isnan(a)) return {b, b};
  if (std::isnan(b)) return {a, a};
  return {std::min(a, b), std::max(a, b)};
}

cos::CosObject rgb_array(double r, double g, double b) {
  return cos::CosObject(cos::CosArray{cos::CosObject(r), cos::CosObject(g), cos::CosObject(b)});
}

// For default appearance strings, whose bytes are operators and go in as they are. Names and
// captions go through text() instead, which encodes them as PDF text strings.
cos::CosObject literal(std::string_view bytes) {
  return cos::CosObject::new_string(bytes);
}
cos::CosObject text(std::string_view text) {
  return cos::CosObject(cos::CosString::from_text(text));
}

// Border and background for every kind; a push button is grey with its caption, an image
// button shows its icon alone.
cos::CosDictionary appearance_characteristics(const NewFieldKind& kind) {
  cos::CosDictionary mk;
  if (kind.get_if<NewFieldKind::Image>() != nullptr) {
    mk.set("TP", cos::CosObject(1));
    return mk;
  }
  mk.set("BC", rgb_array(0.55, 0.55, 0.55));
  if (const auto* button = kind.get_if<NewFieldKind::Button>()) {
    mk.set("BG", rgb_array(0.86, 0.86, 0.86));
    mk.set("CA", text(button->caption));
  } else {
    mk.set("BG", rgb_array(1, 1, 1));
  }
  return mk;
}

// Builds the entries that do not depend on the kind, apart from /MK. The rectangle must already be
// ordered as x0, y0, x1, y1. The dictionary is both widget and field, except for a radio button,
// whose field entries sit on its group.
cos::CosDictionary widget_dictionary(cos::ObjectId page, const std::array<double, 4>& rect, const NewFieldKind& kind) {
  cos::CosDictionary widget;
  widget.set("Type", cos::CosObject::new_name("Annot"));
  widget.set("Subtype", cos::CosObject::new_name("Widget"));
  widget.set("Rect", cos::CosObject(cos::CosArray{cos::CosObject(rect[0]), cos::CosObject(rect[1]),
                                                  cos::CosObject(rect[2]), cos::CosObject(rect[3])}));
  widget.set("P", cos::CosObject(page));
  widget.set("F", cos::CosObject(4));
  widget.set("MK", cos::CosObject(appearance_characteristics(kind)));
  // Width 1 and solid, the same border a default FieldAppearance describes.
  cos::CosDictionary border;
  border.set("W", cos::CosObject(1));
  border.set("S", cos::CosObject::new_name("S"));
  widget.set("BS", cos::CosObject(std::move(border)));
  return widget;
}

// The entries each kind adds to the widget dictionary; a radio button's are checked apart.
void add_kind_entries(cos::CosDictionary& widget, const NewFieldKind& kind) {
  auto set_name = [&](std::string_view key, std::string_view value) {
    widget.set(std::string(key), cos::CosObject::new_name(value));
  };
  // The last branch takes whatever kind the tests above do not name, so a new kind without its own
  // branch would silently become a signature field.
  std::visit(
      [&]<class K>(const K& spec) {
        if constexpr (std::is_same_v<K, NewFieldKind::Text>) {
          set_name("FT", "Tx");
          widget.set("DA", literal(kTextDa));
          if (spec.multiline) widget.set("Ff", cos::CosObject(4096));
        } else if constexpr (std::is_same_v<K, NewFieldKind::Date>) {
          // A date field is an ordinary text field; only its format (/F) and keystroke (/K)
          // scripts set it apart.
          set_name("FT", "Tx");
          widget.set("DA", literal(kTextDa));
          cos::CosDictionary actions;
          actions.set("F", detail::javascript_action(kDateFormat));
          actions.set("K", detail::javascript_action(kDateKeystroke));
          widget.set("AA", cos::CosObject(std::move(actions)));
        } else if constexpr (std::is_same_v<K, NewFieldKind::CheckBox>) {
          set_name("FT", "Btn");
          // The field's value and the widget's shown state both start at Off, so they agree from
          // the beginning.
          set_name("V", "Off");
          set_name("AS", "Off");
          widget.set("DA", literal(kCheckDa));
        } else if constexpr (std::is_same_v<K, NewFieldKind::Radio>) {
          // Type, flags, value and default appearance are left out because link_radio puts them on
          // the group, which all its buttons share.
          set_name("AS", "Off");
        } else if constexpr (std::is_same_v<K, NewFieldKind::Dropdown>) {
          set_name("FT", "Ch");
          widget.set("DA", literal(kTextDa));
          widget.set("Ff", cos::CosObject(spec.editable ? 393216 : 131072));
          widget.set("Opt", cos::CosObject(detail::text_list_to_pdf_strings(spec.options)));
        } else if constexpr (std::is_same_v<K, NewFieldKind::ListBox>) {
          set_name("FT", "Ch");
          widget.set("DA", literal(kTextDa));
          widget.set("Ff", cos::CosObject(spec.multi_select ? 2097152 : 0));
          widget.set("Opt", cos::CosObject(detail::text_list_to_pdf_strings(spec.options)));
        } else if constexpr (std::is_same_v<K, NewFieldKind::Button> || std::is_same_v<K, NewFieldKind::Image>) {
          set_name("FT", "Btn");
          widget.set("Ff", cos::CosObject(65536));
          widget.set("DA", literal(kButtonDa));
          if constexpr (std::is_same_v<K, NewFieldKind::Image>) widget.set("A", detail::javascript_action(kImportIcon));
        } else {
          set_name("FT", "Sig");
        }
      },
      kind.kind);
}

// When `group` is set, `name` is that group's own full name and no new field is created; otherwise
// `name` is free to use.
struct ChosenName {
  std::string name;
  std::optional<cos::ObjectId> group;  // the radio group joined
};

// Picks the name without touching the document: the given name first, then the radio group's, then
// a numbered one. An existing radio group that matches the requested one overrides all three.
std::expected<ChosenName, FormError> choose_name(const std::vector<FormField>& fields, const NewFieldKind& kind,
                                                 const std::optional<std::string>& given) {
  const auto* radio = kind.get_if<NewFieldKind::Radio>();
  std::string name;
  bool from_user = false;
  // A name that is given but blank goes straight to numbering; the group's name is used only when
  // no name was given at all.
  if (given && !detail::is_blank(*given)) {
    name = std::string(detail::trim_white_space(*given));
    from_user = true;
  } else if (!given && radio != nullptr && radio->group && !detail::is_blank(*radio->group)) {
    name = std::string(detail::trim_white_space(*radio->group));
    from_user = true;
  } else {
    // Each field takes at most one candidate, so one of the first fields.size() + 1 is free.
    for (std::uint64_t n = 1; name.empty(); ++n) {
      // Numbering fills the first gap: with Text1 and Text3 present the result is "Text2". Setting
      // the name ends the loop.
      if (auto candidate = candidate_field_name(fields, name_base(kind), n)) name = std::move(*candidate);
    }
  }
  // A period separates the levels of a full field name, so one inside a single name would read as
  // a parent and a child.
  if (from_user && name.find('.') != std::string::npos)
    return std::unexpected(FormError::from_message("field names can't contain a period"));
  // This must come before the name_taken test, which would refuse the very group the button is
  // meant to join. A field of another kind with that name is no match and falls through to that
  // test.
  if (radio != nullptr && radio->group) {
    for (const FormField& field : fields)
      if (field.kind == FieldKind::Radio && field.name == *radio->group) return ChosenName{field.name, field.id};
  }
  // A name is also refused when it is only the parent of others: "Address" fails if "Address.City"
  // exists.
  if (name_taken(fields, name))
    return std::unexpected(FormError::from_message("a field named " + quoted_text(name) + " already exists"));
  return ChosenName{std::move(name), std::nullopt};
}

std::expected<void, FormError> link_radio(cos::CosDocument& doc, cos::ObjectId form, std::uint32_t widget,
                                          const ChosenName& chosen, const NewFieldKind::Radio& radio,
                                          std::uint64_t page, const std::array<double, 4>& rect) {
  cos::ObjectId group;
  // A joined group keeps its entries and only gains a kid. A new one is created with an empty
  // /Kids and listed in the form; the button is never listed there itself, since it is reached
  // through its group.
  if (chosen.group) {
    group = *chosen.group;
  } else {
    cos::CosDictionary dict;
    dict.set("FT", cos::CosObject::new_name("Btn"));
    dict.set("Ff", cos::CosObject(49152));
    dict.set("T", text(chosen.name));
    dict.set("V", cos::CosObject::new_name("Off"));
    dict.set("DA", literal(kCheckDa));
    dict.set("Kids", cos::CosObject(cos::CosArray{}));
    group = {detail::add_object(doc, cos::CosObject(std::move(dict))), 0};
    detail::append_acroform_field(doc, form, group.number);
  }
  // The link is written in both directions, from button to group and from group to button.
  if (auto set = detail::set_field_parent(doc, widget, group); !set) return set;
  if (auto kid = detail::append_field_kid(doc, group, widget); !kid) return kid;
  // The widget's on state is read back from its appearance, so it is drawn before the field is
  // read again.
  FieldWidget record;
  // The record is filled by hand because the fields were collected before this widget existed. Its
  // state matches the /AS Off already in the dictionary.
  record.id = {widget, 0};
  record.page = page;
  record.rect = rect;
  record.on_state = radio.export_value;
  record.state = "Off";
  const cos::CosDictionary appearance =
      detail::build_check_appearance(doc, record, FieldKind::Radio, radio.export_value);
  return detail::set_widget_appearance(doc, widget, appearance);
}

}  // namespace

// Runs in a fixed order: settle page, rectangle and name, prepare the form, store the widget, link
// it to form and page, then draw it. Errors are returned at once, and writes already made are not
// undone here.
std::expected<std::string, FormError> add_field(cos::CosDocument& doc, std::uint64_t page,
                                                const std::array<double, 4>& rect, const NewFieldKind& kind,
                                                const std::optional<std::string>& name) {
  const std::vector<cos::ObjectId> pages = list_page_ids(doc);
  // `page` counts from 0 and the message from 1: asking for page 3 of a three-page document
  // reports "page 4 does not exist".
  if (page >= pages.size())
    return std::unexpected(FormError::from_message("page " + std::to_string(page + 1) + " does not exist"));
  const auto [x0, x1] = ordered(rect[0], rect[2]);
  const auto [y0, y1] = ordered(rect[1], rect[3]);
  const std::array<double, 4> box{x0, y0, x1, y1};
  if (std::any_of(box.begin(), box.end(), [](double v) { return !std::isfinite(v); }) || x1 - x0 < kSmallestSide ||
      y1 - y0 < kSmallestSide)
    return std::unexpected(FormError::from_message("the field is too small"));
  const cos::ObjectId page_id = pages[page];
  const std::vector<FormField> fields = collect_fields(doc);
  auto chosen = choose_name(fields, kind, name);
  if (!chosen) return std::unexpected(std::move(chosen.error()));

  // The default appearances name the fonts /Helv and /ZaDb, which are looked up in the form's
  // default resources, so those are put in place before anything is drawn. The result also
  // identifies the form that will list the new field.
  const auto form = ensure_default_resources(doc);
  if (!form) return std::unexpected(form.error());
  cos::CosDictionary widget = widget_dictionary(page_id, box, kind);
  add_kind_entries(widget, kind);
  const auto* radio = kind.get_if<NewFieldKind::Radio>();
  // Off is the state of an unselected button, so as an export value it could not be told from no
  // selection.
  if (radio != nullptr && (detail::is_blank(radio->export_value) || radio->export_value == "Off"))
    return std::unexpected(FormError::from_message("a radio button needs an export value other than Off"));
  const std::uint32_t number = detail::add_object(doc, cos::CosObject(std::move(widget)));

  // A radio button gets no name of its own, since the name belongs to the group; every other kind
  // is named and listed in the form directly.
  if (radio != nullptr) {
    if (auto linked = link_radio(doc, *form, number, *chosen, *radio, page, box); !linked)
      return std::unexpected(linked.error());
  } else {
    if (auto named = detail::set_field_name(doc, number, chosen->name); !named) return std::unexpected(named.error());
    detail::append_acroform_field(doc, *form, number);
  }
  if (auto listed = detail::append_page_annot(doc, page_id, number); !listed) return std::unexpected(listed.error());
  // The field is found by its full name, so this has to follow the naming and linking above. For a
  // radio button that is the group's name, which is also what the caller gets back.
  if (auto drawn = build_widget_appearance(doc, chosen->name); !drawn) return std::unexpected(drawn.error());
  return chosen->name;
}

}  // namespace quirelet::forms
