// Arbitrary field trees read and filled. The bytes are read as up to 24 PDF objects that
// become objects 5, 6, ... of a one-page document whose /AcroForm lists the first eight as
// fields and whose page lists all of them as annotations; every field found is then filled
// with a value of each kind and redrawn, the form recalculated, reset and its tab order
// changed; the first fields get a property edit the input picks, trigger actions written and
// read back, a copy on the page and a picture as icon; then a field of a kind the input picks
// is added on the page and the first field deleted.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/parser.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_actions.hpp"
#include "quirelet/forms/field_authoring.hpp"
#include "quirelet/forms/field_properties.hpp"
#include "quirelet/forms/fill.hpp"
#include "quirelet/forms/form_updates.hpp"

namespace {

using namespace quirelet;

constexpr std::size_t kMaxObjects = 24;
constexpr std::size_t kMaxFieldsFilled = 8;
// Filling redraws every field already; the explicit redraw adds the push-button and signature
// drawings, so a few fields are enough.
constexpr std::size_t kMaxFieldsRedrawn = 3;

// Property edits that reach every writer of the field editor; the input picks one per field.
std::vector<forms::FieldProperties> property_edits() {
  std::vector<forms::FieldProperties> edits(8);
  edits[0].name = " Renamed ";
  edits[0].tooltip = "tip";
  edits[0].flags = {{0x1000000, true}, {0x80000, true}};
  edits[0].max_length = 4;
  edits[1].appearance = forms::FieldAppearance{
      forms::RgbColour{2, -1, 0.5}, std::nullopt, 40, {0, 0, 1}, forms::FieldFont::Courier, forms::BorderStyle::Dashed};
  edits[1].font_size = 0;
  edits[2].rotation = 90;
  edits[2].check_style = forms::CheckStyle::Star;
  edits[3].rect = std::array<double, 4>{300, 300, 10, 10};
  edits[3].options = std::vector<std::string>{"b", "A"};
  edits[3].default_value = std::string("A");
  edits[4].locked = true;
  edits[5].locked = false;
  edits[5].align = forms::FieldAlignment::Right;
  edits[5].multiline = true;
  edits[6].format = forms::NumberFormat{2, 0, 0, "$", true};
  edits[6].validate = forms::ValueRange{0.0, 10.0};
  edits[6].calculate = forms::FieldCalculation{forms::FieldsCalculation{{"a"}, forms::CalcOperation::Sum}};
  edits[7].actions = std::vector<forms::FieldAction>{{forms::ActionTrigger::MouseUp, forms::GoToPageAction{0}},
                                                     {forms::ActionTrigger::OnBlur, forms::HideAction{{"x"}, true}}};
  return edits;
}

cos::CosDocument build_document(std::span<const std::uint8_t> data) {
  cos::CosDocument doc = cos::CosDocument::create();
  // Objects 3 (page) and 4 (form) are placed before the input's objects.
  (void)doc.add_object(cos::CosObject());
  (void)doc.add_object(cos::CosObject());
  cos::CosArray annots;
  cos::CosArray fields;
  cos::CosCursor cursor(data);
  for (std::size_t i = 0; i < kMaxObjects && !cursor.at_end(); ++i) {
    const std::size_t before = cursor.position();
    auto parsed = cos::parse_object(cursor);
    if (!parsed) {
      cursor.set_position(before + 1);
      continue;
    }
    const std::uint32_t number = doc.add_object(std::move(*parsed));
    annots.emplace_back(cos::ObjectId{number, 0});
    if (fields.size() < 8) fields.emplace_back(cos::ObjectId{number, 0});
  }
  cos::CosDictionary page;
  page.set("Type", cos::CosObject::new_name("Page"));
  page.set("Parent", cos::CosObject(cos::ObjectId{1, 0}));
  page.set("MediaBox", cos::CosObject(cos::CosArray{cos::CosObject(0), cos::CosObject(0), cos::CosObject(612),
                                                    cos::CosObject(792)}));
  page.set("Annots", cos::CosObject(std::move(annots)));
  doc.replace_object(3, cos::CosObject(std::move(page)));
  cos::CosDictionary form;
  form.set("Fields", cos::CosObject(std::move(fields)));
  form.set("CO",
           cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{5, 0}), cos::CosObject(cos::ObjectId{6, 0})}));
  doc.replace_object(4, cos::CosObject(std::move(form)));
  cos::CosDictionary pages;
  pages.set("Type", cos::CosObject::new_name("Pages"));
  pages.set("Kids", cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{3, 0})}));
  pages.set("Count", cos::CosObject(1));
  doc.replace_object(1, cos::CosObject(std::move(pages)));
  cos::CosDictionary catalog;
  catalog.set("Type", cos::CosObject::new_name("Catalog"));
  catalog.set("Pages", cos::CosObject(cos::ObjectId{1, 0}));
  catalog.set("AcroForm", cos::CosObject(cos::ObjectId{4, 0}));
  doc.replace_object(2, cos::CosObject(std::move(catalog)));
  return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  cos::CosDocument doc = build_document({data, size});
  const auto fields = forms::collect_fields(doc);
  forms::NoScriptRunner runner;
  const forms::FieldValue values[] = {forms::FieldValue::Text{"12.5"}, forms::FieldValue::Check{true},
                                      forms::FieldValue::Radio{std::string("Yes")},
                                      forms::FieldValue::Choice{{"a", "b"}}, forms::FieldValue::Text{""}};
  for (std::size_t i = 0; i < fields.size() && i < kMaxFieldsFilled; ++i) {
    for (const auto& value : values) (void)forms::set_field_value_by_name(doc, fields[i].name, value, runner);
    (void)forms::move_field_in_tab_order(doc, fields[i].name, i % 2 == 0);
    if (i < kMaxFieldsRedrawn) (void)forms::build_widget_appearance(doc, fields[i].name);
  }
  const std::vector<forms::FieldProperties> edits = property_edits();
  const std::uint64_t same_page_twice[] = {0, 0};
  for (std::size_t i = 0; i < fields.size() && i < kMaxFieldsRedrawn; ++i) {
    const auto& edit = edits[(size + i) % edits.size()];
    (void)forms::edit_field_properties(doc, fields[i].name, edit);
    const std::string& name = fields[i].name;
    if (auto actions = forms::list_field_actions(doc, name)) {
      for (const forms::FieldAction& action : *actions) (void)forms::describe_field_action(action.action);
      (void)forms::set_field_actions(doc, name, *actions);
    }
    (void)forms::field_check_style(doc, fields[i]);
    (void)forms::duplicate_field(doc, name, same_page_twice);
    (void)forms::set_button_image(doc, name, {5, 0}, static_cast<std::uint32_t>(size), 0);
  }
  // The input's own names and groups meet the new fields: a radio button may join a group read
  // from the input, and generated names must step past the input's.
  const std::optional<std::string> group =
      fields.empty() ? std::nullopt : std::optional<std::string>(fields.front().name);
  const forms::NewFieldKind kinds[] = {forms::NewFieldKind::Text{true},
                                       forms::NewFieldKind::Date{},
                                       forms::NewFieldKind::CheckBox{},
                                       forms::NewFieldKind::Radio{"A", group},
                                       forms::NewFieldKind::Dropdown{{"x"}, true},
                                       forms::NewFieldKind::ListBox{{"y", "z"}, true},
                                       forms::NewFieldKind::Button{"Go"},
                                       forms::NewFieldKind::Image{},
                                       forms::NewFieldKind::Signature{}};
  // One kind an input keeps each run affordable; the inputs together reach every kind.
  const double side = 4 + static_cast<double>(size % 50);
  const auto& kind = kinds[size == 0 ? 0 : data[0] % std::size(kinds)];
  (void)forms::add_field(doc, 0, {10, 10, 10 + side, 10 + side}, kind, std::nullopt);
  if (!fields.empty()) (void)forms::delete_field(doc, fields.front().name);
  (void)forms::reset_form_fields(doc, std::nullopt);
  const std::uint64_t pages[] = {0, 3};
  (void)forms::set_tab_order(doc, pages, forms::TabOrder::Rows);
  // Whatever was written must read back as a field list again.
  (void)forms::collect_fields(doc);
  return 0;
}
