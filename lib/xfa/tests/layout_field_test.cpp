/*
 * Checks how template fields become widgets, text or pictures on laid-out pages, and the helpers
 * that work out their names, values and looks. The placement tests parse a small XML body, lay it
 * out with or without a data tree, and look at the placed items, mostly through widgets_of. The
 * helper tests call one function directly, some on a bare XfaLayoutState. That state carries the
 * used names, counters and notes from call to call, so the order of calls within such a test
 * decides what it expects.
 */
#include <gtest/gtest.h>

#include "layout_fixture.hpp"
#include "quirelet/xfa/pdf_writer.hpp"

namespace quirelet::xfa {
namespace {

XfaDataNode data_node(std::string name, std::string value = {}, std::vector<XfaDataNode> children = {}) {
  return XfaDataNode{std::move(name), std::move(value), std::move(children)};
}

// Lays out a template of the root's children (positioned at 0,0 unless they say otherwise)
// over the data and gives the widgets of the first page.
std::vector<PlacedWidget> widgets_of(const std::string& body, const XfaDataNode* data = nullptr,
                                     std::vector<std::string>* notes = nullptr) {
  const XfaTemplate t = testing::parse_template_body(body);
  auto form = layout_template_pages(t, data);
  EXPECT_TRUE(form.has_value()) << (form ? "" : form.error().fmt());
  // A failed layout gives an empty list after the failure is reported, so callers assert the size
  // before they index into it.
  if (!form) return {};
  if (notes) *notes = form->notes;
  std::vector<PlacedWidget> out;
  // Widgets are joined in page order, so an index into the result counts through the whole form.
  for (const LaidOutPage& page : form->pages)
    for (const PlacedItem::Widget& item : testing::items_of<PlacedItem::Widget>(page)) out.push_back(item.widget);
  return out;
}

TEST(StandardTypefaceOf, MapsNamesOntoThreeTypefaces) {
  // Words are looked for anywhere in the name and without regard to case. "Sans Serif Text" holds
  // "serif" yet maps to Helvetica, so "sans" has to be ruled out before "serif" can mean Times.
  // Names that match nothing, the empty one included, fall back to Helvetica.
  const std::vector<std::pair<std::string, StandardTypeface>> cases = {
      {"Letter Courier", StandardTypeface::Courier},    {"Plain Mono", StandardTypeface::Courier},
      {"Old Times", StandardTypeface::Times},           {"Georgia Book", StandardTypeface::Times},
      {"Classic Garamond", StandardTypeface::Times},    {"Minion Text", StandardTypeface::Times},
      {"Book Serif", StandardTypeface::Times},          {"TIMES", StandardTypeface::Times},
      {"Sans Serif Text", StandardTypeface::Helvetica}, {"Helvet", StandardTypeface::Helvetica},
      {"Console", StandardTypeface::Helvetica},         {"", StandardTypeface::Helvetica},
  };
  for (const auto& [name, typeface] : cases) EXPECT_EQ(standard_typeface_of(name), typeface) << name;
}

TEST(UniqueFieldName, SanitisesAndCountsNames) {
  XfaLayoutState state;
  // The cases share one state and depend on their order. A dot becomes an underscore because PDF
  // uses it to separate the parts of a full field name; the second "a.b" then gets a count and
  // becomes a_b_1. Control characters are dropped, those encoded in two bytes too, while the
  // accented letter stays. A name with nothing left becomes "field".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a.b", "a_b"},
      {"a.b", "a_b_1"},
      {"\x01\x02", "field"},
      {"x_1", "x_1"},
      {"x", "x"},
      {"x", "x_1"},
      {"caf\xC3\xA9\xC2\x85", "caf\xC3\xA9"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(unique_field_name(state, name), expected) << name;
}

TEST(PushPlacedItem, BoundsTheRunAndDropsItemsBeforeTheFirstPage) {
  XfaLayoutState state;
  // Without a page the item is dropped, yet the push succeeds and is counted.
  EXPECT_TRUE(push_placed_item(state, PlacedItem::Line{}).has_value());
  EXPECT_EQ(state.placed_count, 1u);
  state.pages.emplace_back();
  // One place is left: the next item fits, the one after it is refused, and so is any further try,
  // so the page ends up with a single item.
  state.placed_count = kMaxPlacedItems - 1;
  EXPECT_TRUE(push_placed_item(state, PlacedItem::Line{}).has_value());
  const auto refused = push_placed_item(state, PlacedItem::Line{});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().fmt(), "the form has too many objects to lay out");
  EXPECT_FALSE(push_placed_item(state, PlacedItem::Line{}).has_value());
  EXPECT_EQ(state.pages.back().items.size(), 1u);
  XfaLayoutState measured;
  measured.pages.emplace_back();
  // The push also enforces the limit on measurements, which fails with its own message even though
  // nothing has been placed in this state.
  measured.measure_count = kMaxMeasurements + 1;
  EXPECT_EQ(push_placed_item(measured, PlacedItem::Line{}).error().fmt(), "the form is nested too deeply to lay out");
}

TEST(AddLayoutNote, KeepsOneHundredDistinctNotes) {
  XfaLayoutState state;
  add_layout_note(state, "same");
  add_layout_note(state, "same");
  // "same" counts once, so these 99 fill the list to exactly 100 and "late" is dropped both times.
  for (int i = 0; i < 99; ++i) add_layout_note(state, "note " + std::to_string(i));
  add_layout_note(state, "late");
  add_layout_note(state, "late");
  EXPECT_EQ(state.notes.size(), 100u);
  EXPECT_EQ(state.notes.front(), "same");
  EXPECT_EQ(std::count(state.notes.begin(), state.notes.end(), "late"), 0);
}

TEST(PlaceField, NamesFieldsBySomPath) {
  const auto widgets = widgets_of(
      "<subform><field w=\"50pt\"/><subform name=\"order\"><field w=\"50pt\"/><field w=\"50pt\"/>"
      "<field name=\"t\" w=\"0.5pt\"/><field name=\"t\" w=\"50pt\"/></subform></subform>");
  ASSERT_EQ(widgets.size(), 4u);
  // The unnamed outer subform adds no step to the path. Unnamed fields are written as field[0]
  // wherever they stand among their siblings, so two of them can share a path and differ just in
  // their names, field_1 and field_2.
  EXPECT_EQ(widgets[0].som, "field[0]");
  EXPECT_EQ(widgets[1].som, "order[0].field[0]");
  EXPECT_EQ(widgets[2].som, "order[0].field[0]");
  EXPECT_EQ(widgets[1].name, "field_1");
  EXPECT_EQ(widgets[2].name, "field_2");
  // The too narrow field made no widget but took its name.
  EXPECT_EQ(widgets[3].som, "order[0].t[1]");
  EXPECT_EQ(widgets[3].name, "t_1");
}

TEST(PlaceField, ChoosesWidgetKindsAndValues) {
  const XfaDataNode data = data_node(
      "data", "",
      {data_node("form", "",
                 {data_node("when", "2024-03-05"), data_node("pick", "b\r\n\nb\na"), data_node("ro", "from data"),
                  data_node("check", "yes"), data_node("plain", "  typed  ")})});
  const auto widgets = widgets_of(
      "<subform name=\"form\" layout=\"tb\">"
      "<field name=\"when\"><ui><picture>date{MM/DD/YYYY}</picture><dateTimeEdit/></ui></field>"
      "<field name=\"pick\"><ui><choiceList open=\"multiSelect\"/></ui>"
      "<items><text>a</text><text>b</text></items><items save=\"1\"><text>1</text><text>2</text></items></field>"
      "<field name=\"ro\" access=\"nonInteractive\"><value><text>template</text></value></field>"
      "<field name=\"check\"><ui><checkButton "
      "size=\"20pt\"/></ui><items><text>yes</text><text>no</text></items></field>"
      "<field name=\"blank\"><ui><checkButton/></ui></field>"
      "<field name=\"plain\"><value><text>default</text></value></field>"
      "<field name=\"pw\"><ui><passwordEdit/></ui></field>"
      "<field name=\"go\"><ui><button/></ui><caption><value><text> Send </text></value></caption>"
      "<event activity=\"click\"><script>app.launchURL('https://example.org/x', true)</script></event></field>"
      "</subform>",
      &data);
  ASSERT_EQ(widgets.size(), 7u);  // the non-interactive field shows text instead
  EXPECT_EQ(widgets[0].kind, WidgetKind(WidgetKind::Date{"mm/dd/yyyy"}));
  // Data holds dates in ISO form and the widget shows them by the field's picture: 2024-03-05 with
  // MM/DD/YYYY gives 03/05/2024.
  EXPECT_EQ(widgets[0].value, "03/05/2024");
  const auto& choice = std::get<WidgetKind::Choice>(widgets[1].kind);
  EXPECT_TRUE(choice.multiple_selection && choice.list_box);
  // Pairs hold the saved text first and the displayed one second; the items list marked save="1"
  // supplies the first.
  EXPECT_EQ(choice.options, (std::vector<std::pair<std::string, std::string>>{{"1", "a"}, {"2", "b"}}));
  // The data is split into lines, with blank lines and the repeated "b" left out. Each display
  // text is then turned into its saved one, b into 2 and a into 1, in the order of the data and
  // not of the options.
  EXPECT_EQ(widgets[1].value, "2\n1");
  EXPECT_EQ(widgets[2].kind, WidgetKind(WidgetKind::CheckBox{"yes"}));
  EXPECT_EQ(widgets[2].value, "yes");
  // The first item is the value when checked, the second the value when not. A check button
  // without items gets "1" and an empty text, as the next widget shows.
  EXPECT_EQ(widgets[2].items, (std::vector<std::string>{"yes", "no"}));
  // A check button gets a white background even though its template gives no border or fill.
  EXPECT_EQ(widgets[2].background_colour, (XfaColor{1, 1, 1}));
  EXPECT_EQ(widgets[3].items, (std::vector<std::string>{"1", ""}));
  EXPECT_EQ(widgets[3].value, std::nullopt);
  // Data text is trimmed before it becomes the value; the template's own value is kept beside it
  // as the default.
  EXPECT_EQ(widgets[4].value, "typed");
  EXPECT_EQ(widgets[4].default_value, "default");
  EXPECT_EQ(widgets[5].kind, WidgetKind(WidgetKind::Password{}));
  EXPECT_EQ(widgets[6].kind, WidgetKind(WidgetKind::Button{"Send"}));
  EXPECT_EQ(widgets[6].click_action, ButtonAction(ButtonAction::Uri{"https://example.org/x"}));
  EXPECT_EQ(widgets[6].border_style, EdgeMode::None);
}

TEST(PlaceField, SizesCheckButtonsInTheirValueBox) {
  // A 20-point check box in a value box 12 wide and 30 high, centred vertically.
  const auto widgets = widgets_of(
      "<subform><field w=\"12pt\" h=\"30pt\"><para vAlign=\"middle\"/><ui><checkButton "
      "size=\"20pt\"/></ui></field></subform>");
  ASSERT_EQ(widgets.size(), 1u);
  // The box stays square and shrinks to the smaller side: 20 is cut to the width of 12, and the
  // height follows.
  EXPECT_EQ(widgets[0].width, 12);
  EXPECT_EQ(widgets[0].height, 12);
  // The content area starts at 36 and the space left over is halved: (30 - 12) / 2 = 9.
  EXPECT_EQ(widgets[0].y - 36, 9);
}

TEST(PlaceField, ShowsNonInteractiveValuesAsText) {
  const XfaTemplate t = testing::parse_template_body(
      "<subform name=\"f\"><field name=\"ro\" access=\"nonInteractive\" "
      "w=\"200pt\"><value><text>template</text></value>"
      "</field></subform>");
  const XfaDataNode data = data_node("data", "", {data_node("f", "", {data_node("ro", "data")})});
  const auto form = layout_template_pages(t, &data);
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(form->widget_count, 0u);
  // The template's text is shown although the data has a value for the same field.
  EXPECT_EQ(testing::texts_of(form->pages[0]), std::vector<std::string>{"template"});
}

TEST(PlaceExclusionGroup, SelectsTheMemberOfTheDataValue) {
  const auto group = [](const std::string& value) {
    const XfaDataNode data = data_node("data", "", {data_node("f", "", {data_node("g", value)})});
    return widgets_of(
        "<subform name=\"f\"><exclGroup name=\"g\" layout=\"tb\">"
        "<field><ui><checkButton/></ui></field><field><ui><checkButton/></ui></field>"
        "<field><ui><checkButton/></ui></field></exclGroup></subform>",
        &data);
  };
  const auto selected = group("2");
  ASSERT_EQ(selected.size(), 3u);
  // Members without items take their position, counted from 1, as their value, so the data value
  // "2" selects the second.
  EXPECT_EQ(selected[0].kind, WidgetKind(WidgetKind::Radio{"g", "1"}));
  EXPECT_EQ(selected[2].kind, WidgetKind(WidgetKind::Radio{"g", "3"}));
  EXPECT_EQ(selected[1].value, "2");
  EXPECT_EQ(selected[0].value, std::nullopt);
  // Members are stacked top to bottom, and y grows down the page.
  EXPECT_GT(selected[1].y, selected[0].y);
  // The data value is compared as it stands: a leading space matches no member and leaves the
  // group unselected.
  for (const PlacedWidget& w : group(" 2")) EXPECT_EQ(w.value, std::nullopt);
}

TEST(PlaceField, TakesImageFieldPicturesFromTheData) {
  const std::string png = "iVBORw0KGgoAAAANSUhEUgAAAGQAAAAyCAIAAAA=";
  const std::string body =
      "<subform name=\"f\" layout=\"tb\"><field name=\"pic\" h=\"50pt\"><ui><imageEdit/></ui>"
      "<value><image>" +
      png +
      "</image></value></field>"
      "<field name=\"pic\" h=\"50pt\"><ui><imageEdit/></ui></field></subform>";
  const XfaTemplate t = testing::parse_template_body(body);
  // The two fields named "pic" take the two data nodes of that name in order. Spaces and line
  // breaks around the base64 text do no harm; the second value isn't base64, so that field gets a
  // note in place of a picture.
  const XfaDataNode data =
      data_node("data", "", {data_node("f", "", {data_node("pic", " " + png + "\n"), data_node("pic", "%%%")})});
  const auto form = layout_template_pages(t, &data);
  ASSERT_TRUE(form.has_value());
  const auto images = testing::items_of<PlacedItem::Image>(form->pages[0]);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].content_type, "");
  // The general remark about image fields appears once for both of them, because equal notes are
  // kept a single time.
  EXPECT_EQ(form->notes,
            (std::vector<std::string>{"image fields show their picture; a new picture can't be chosen yet",
                                      "pic: the data holds no readable picture (not base64) and is left out"}));
}

TEST(ClassifyClickScript, ReadsWhatAButtonAsksFor) {
  // The address must be a quoted text that follows the call, so 'q' in front of it is passed over
  // and a variable gives no action. It ends at the same kind of quote that opened it, which keeps
  // the apostrophe in "it's". Code that matches no known call is kept whole as a script, while
  // blank code gives nothing.
  const std::vector<std::pair<std::string, std::optional<ButtonAction>>> cases = {
      {"xfa.host.resetData()", ButtonAction::ResetForm{}},
      {"xfa.host.print(1);", ButtonAction::Print{}},
      {"app.execMenuItem(\"Print\")", ButtonAction::Print{}},
      {"app.execMenuItem(\"SaveAs\")", ButtonAction::SaveAs{}},
      {"app.launchURL(\"http://a.b\")", ButtonAction::Uri{"http://a.b"}},
      {"app.launchURL(x)", std::nullopt},
      {"x('q') || app.launchURL('http://c.d', true)", ButtonAction::Uri{"http://c.d"}},
      {"app.launchURL(\"http://e.f/it's\")", ButtonAction::Uri{"http://e.f/it's"}},
      {"a = 1; b = 2", ButtonAction::Script{"a = 1; b = 2"}},
      {"  ;; ", ButtonAction::Script{"  ;; "}},
      {" \n ", std::nullopt},
      {"doIt()", ButtonAction::Script{"doIt()"}},
  };
  for (const auto& [code, expected] : cases)
    EXPECT_EQ(click_button_action({XfaScript{"click", code, false}}), expected) << code;
  // Scripts for events other than click give the button no action.
  EXPECT_EQ(click_button_action({XfaScript{"enter", "x()", false}}), std::nullopt);
}

TEST(ClassifyClickScript, FindsTheCallAndTheFirstQuote) {
  // The position is that of "launchURL" itself, not of "app": 3 characters for "x; " and 4 for
  // "app." make 7. Without an opening bracket it isn't taken as a call.
  EXPECT_EQ(find_launch_url("x; app.launchURL('u')"), 7U);
  EXPECT_EQ(find_launch_url("app.launchURL 'u'"), std::nullopt);
  // Whichever kind of quote comes first wins, so both texts give 2.
  EXPECT_EQ(find_quote("ab\"c'"), 2U);
  EXPECT_EQ(find_quote("ab'c\""), 2U);
  EXPECT_EQ(find_quote("abc"), std::nullopt);
}

TEST(WidgetServices, PairsSaveTextsWithDisplayTexts) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const std::vector<std::string> display = {"One", "Two", "Three"};
  EXPECT_EQ(choice_item_pairs(display, {}, 0), (Pairs{{"One", "One"}, {"Two", "Two"}, {"Three", "Three"}}));
  const std::vector<std::string> short_save = {"1"};
  // Display texts beyond the end of the save list stand for themselves, and surplus save texts are
  // ignored. The display list therefore sets how many pairs there are.
  EXPECT_EQ(choice_item_pairs(display, short_save, 0), (Pairs{{"1", "One"}, {"Two", "Two"}, {"Three", "Three"}}));
  const std::vector<std::string> long_save = {"1", "2", "3", "4"};
  EXPECT_EQ(choice_item_pairs(display, long_save, 0), (Pairs{{"1", "One"}, {"2", "Two"}, {"3", "Three"}}));
  // The last argument is where reading starts in the save list: from 2, "One" gets "3", "Two" gets
  // "4", and "Three" finds none left and keeps its own text.
  EXPECT_EQ(choice_item_pairs(display, long_save, 2), (Pairs{{"3", "One"}, {"4", "Two"}, {"Three", "Three"}}));
  EXPECT_TRUE(choice_item_pairs({}, long_save, 0).empty());
}

TEST(WidgetServices, DerivesPicturesOptionsAndAppearances) {
  // E stands for the weekday in an XFA picture and becomes d, so EEE turns into ddd. A picture
  // outside the date{...} form gives the same default as no picture at all.
  EXPECT_EQ(picture_to_date_format("date{EEE D MMM}"), "ddd d mmm");
  EXPECT_EQ(picture_to_date_format("mm/dd/yyyy"), "yyyy-mm-dd");
  EXPECT_EQ(picture_to_date_format(std::nullopt), "yyyy-mm-dd");
  const ResolvedBorder plain = resolve_border(std::nullopt, false);
  EXPECT_EQ(plain.border_colour, (XfaColor{0, 0, 0}));
  EXPECT_EQ(plain.background_colour, std::nullopt);
  XfaBorder underline;
  // With the other edges at zero, edges[2], the bottom one, is the sole visible edge, and that
  // makes the style an underline in the edge's own colour.
  for (XfaEdge& e : underline.edges) e.thickness = 0;
  underline.edges[2].thickness = 30;
  underline.edges[2].color = XfaColor{0, 1, 0};
  const ResolvedBorder under = resolve_border(underline, true);
  EXPECT_EQ(under.border_style, EdgeMode::Underline);
  // The width is capped: a thickness of 30 comes out as 12.
  EXPECT_EQ(under.border_width, 12);
  EXPECT_EQ(under.border_colour, (XfaColor{0, 1, 0}));
  EXPECT_EQ(under.background_colour, std::nullopt);
}

}  // namespace
}  // namespace quirelet::xfa
