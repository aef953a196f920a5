// The builders, the field writer, the page writer and the whole writing run of laid-out forms,
// over pages built by hand.
#include "quirelet/xfa/pdf_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "xfa_writer_fixture.hpp"

namespace quirelet::xfa {
namespace {

using testing::deref;
using testing::dict_of;

// Exact ties go to the even digit: 0.0625 gives 0.062 and 0.1875 gives 0.188. The double nearest
// to 0.0005 lies slightly above it, so that is no tie and rounds up to 0.001. Results that round
// to zero lose their minus sign, and infinity and NaN, which PDF cannot express, are written as 0.
TEST(XfaPdfNumber, RoundsToThousandthsWithoutTrailingZeros) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {612, "612"},        {0.5, "0.5"},      {1.0 / 3, "0.333"},
      {-0.0004, "0"},      {2.5, "2.5"},      {100, "100"},
      {-0.0001, "0"},      {0.0625, "0.062"}, {0.1875, "0.188"},
      {-0.3125, "-0.312"}, {-0.0, "0"},       {1.9999, "2"},
      {-12.25, "-12.25"},  {0.0005, "0.001"}, {std::numeric_limits<double>::infinity(), "0"},
      {std::nan(""), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(xfa_pdf_number(c.value), c.text) << c.value;
  // PDF numbers have no exponent form, so a huge value is written out with its 301 digits.
  const std::string huge = xfa_pdf_number(1e300);
  EXPECT_EQ(huge.size(), 301u);
  EXPECT_EQ(huge.find('.'), std::string::npos);
  EXPECT_EQ(huge.substr(0, 5), "10000");
}

// The appearance string holds the font resource, the size and the fill colour. The resource name
// joins two letters for the typeface with two for the style, as in CoBo, except that plain
// Helvetica is Helv. The names have to match those the page writer uses for its fonts.
TEST(FieldDefaultAppearance, NamesTheResourceOfTypefaceWeightAndPosture) {
  EXPECT_EQ(field_default_appearance(PlacedFont{}), "/Helv 10 Tf 0 0 0 rg");
  EXPECT_EQ(field_default_appearance(PlacedFont{9.5, {1, 0.5, 0}, StandardTypeface::Courier, true, false}),
            "/CoBo 9.5 Tf 1 0.5 0 rg");
  EXPECT_EQ(field_default_appearance(PlacedFont{12, {}, StandardTypeface::Times, true, true}), "/TiBI 12 Tf 0 0 0 rg");
  // A typeface value outside the three is set in Times.
  EXPECT_EQ(font_resource_for(PlacedFont{10, {}, static_cast<StandardTypeface>(7), false, true}).resource, "TiIt");
  EXPECT_EQ(font_resource_for(PlacedFont{10, {}, StandardTypeface::Helvetica, true, true}).base_font,
            "Helvetica-BoldOblique");
}

TEST(WriterBuilders, FontDictionaryAndScriptAction) {
  const cos::CosObject font = standard_font_dictionary("Courier");
  const auto& entries = font.as_dictionary()->entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].key, "Type");
  EXPECT_EQ(entries[3].key, "Encoding");
  EXPECT_EQ(entries[2].value.name(), "Courier");
  const cos::CosObject action = javascript_action("a(\xC3\xA9);");
  EXPECT_EQ(action.as_dictionary()->get_name("S"), "JavaScript");
  // The script is stored as its UTF-8 bytes, so the accented letter still takes two bytes and is
  // not converted to another text encoding.
  EXPECT_EQ(action.as_dictionary()->get("JS")->as_string()->view(), "a(\xC3\xA9);");
  EXPECT_FALSE(action.as_dictionary()->contains("Type"));
}

TEST(DigestObjectMap, StopsRememberingAtItsLimit) {
  DigestObjectMap map;
  // The counter is spread over two bytes because one byte would repeat after 256 rounds, and
  // repeated digests would not fill the map.
  for (std::uint32_t i = 0; i < 1005; ++i) {
    ImageDigest digest{};
    digest[0] = static_cast<std::uint8_t>(i);
    digest[1] = static_cast<std::uint8_t>(i >> 8);
    map.insert(digest, {i + 1, 0});
  }
  EXPECT_EQ(map.size(), 1000u);
  ImageDigest first{};
  EXPECT_EQ(map.find(first), (cos::ObjectId{1, 0}));
  // Inserting a digest that is already known returns the id stored first and ignores the new one.
  // Callers must go on with the returned id.
  EXPECT_EQ(map.insert(first, {77, 0}), (cos::ObjectId{1, 0}));
  ImageDigest late{};
  // Round 1003 came after the map was full, so its digest, with bytes 235 and 3, was never stored.
  late[0] = static_cast<std::uint8_t>(1003);
  late[1] = static_cast<std::uint8_t>(1003 >> 8);
  EXPECT_FALSE(map.find(late));
}

// Outer spaces are trimmed first, then spaces and PDF delimiters inside become underscores, so
// (1)# turns into _1__. An empty result becomes Yes, and so does Off, because that name is
// reserved for the unchecked state. Bytes outside ASCII are kept.
TEST(OnStateName, CleansValuesIntoNames) {
  const struct {
    const char* value;
    const char* name;
  } cases[] = {{"Yes", "Yes"}, {" on ", "on"},   {"a b", "a_b"},
               {"x/y", "x_y"}, {"", "Yes"},      {"Off", "Yes"},
               {"  ", "Yes"},  {"(1)#", "_1__"}, {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}};
  for (const auto& c : cases) EXPECT_EQ(on_state_name(c.value), c.name) << c.value;
}

// Only a field that allows several selections has its value split at line breaks. Blank lines are
// dropped, one remaining value stays a plain string, and a value made only of breaks gives an
// empty array.
TEST(ChoiceValueObject, SplitsMultipleSelections) {
  EXPECT_EQ(choice_value_object(false, "A\nC").as_string()->view(), "A\nC");
  EXPECT_EQ(choice_value_object(true, "A").as_string()->view(), "A");
  const cos::CosObject two = choice_value_object(true, "A\r\n\nC");
  ASSERT_NE(two.as_array(), nullptr);
  ASSERT_EQ(two.as_array()->size(), 2u);
  EXPECT_EQ((*two.as_array())[1].as_string()->view(), "C");
  EXPECT_TRUE(choice_value_object(true, "\n\n").as_array()->empty());
}

// Writes one widget into a new document. The document is declared ahead of the writer that is
// built from it, and held keeps the written object alive for the dictionary reference that write
// returns.
struct WidgetRun {
  cos::CosDocument document = cos::CosDocument::create();
  XfaPdfWriter writer{{}, {}, document, {}, {}, {}, 0};

  const cos::CosDictionary& write(const PlacedWidget& widget) {
    // The widget goes on a page 792 high whose object number is 3. Expected rectangles and P
    // entries follow from these two values.
    const cos::ObjectId id = write_field_widget(writer, widget, 792, 3);
    held = document.get_object(id.number);
    return dict_of(held);
  }
  cos::ObjectRef held;
};

// A missing value or one that is not an array gives an empty list, and an element that is not a
// number gives -1, so a wrong entry shows up as a failed comparison and not as a crash.
std::vector<double> numbers_of(const cos::CosObject* value) {
  std::vector<double> out;
  if (value == nullptr || value->as_array() == nullptr) return out;
  for (const cos::CosObject& element : *value->as_array()) out.push_back(element.as_number().value_or(-1));
  return out;
}

TEST(FieldWidget, TextFieldKeysInTheirOrder) {
  WidgetRun run;
  PlacedWidget widget = testing::text_widget("name", 72, 100, 200, 20);
  widget.tooltip = "Your name";
  widget.value = "Ann";
  widget.default_value = "Bob";
  widget.text_align = XfaHAlign::Right;
  // Two components lie outside 0 to 1 on purpose. They are clamped when written, so BG becomes 1,
  // 0, 0.5.
  widget.background_colour = XfaColor{2, -1, 0.5};
  const cos::CosDictionary& dict = run.write(widget);
  // Rect holds two corners measured from the bottom: the upper edge is 792 - 100 = 692, the lower
  // edge 692 - 20 = 672, and x runs from 72 to 72 + 200 = 272.
  EXPECT_EQ(numbers_of(dict.get("Rect")), (std::vector<double>{72, 672, 272, 692}));
  std::vector<std::string> keys;
  for (const auto& entry : dict.entries()) keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "Subtype", "F", "P", "Rect", "DA", "TU", "QZSom", "BS", "FT", "Q",
                                            "V", "DV", "MK", "T"}));
  EXPECT_EQ(dict.get("DA")->as_string()->view(), "/Helv 10 Tf 0 0 0 rg");
  EXPECT_EQ(dict.get_reference("P"), (cos::ObjectId{3, 0}));
  // Q is the PDF code for alignment, where 2 means right.
  EXPECT_EQ(dict.get_integer("Q"), 2);
  EXPECT_EQ(cos::decode_text_string(*dict.get("QZSom")->as_string()), "form1[0].name[0]");
  const cos::CosDictionary& mk = *dict.get("MK")->as_dictionary();
  EXPECT_EQ(numbers_of(mk.get("BG")), (std::vector<double>{1, 0, 0.5}));
  // The test sets no border colour, so black comes from the widget's defaults.
  EXPECT_EQ(numbers_of(mk.get("BC")), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(run.writer.field_count, 1u);
  ASSERT_EQ(run.writer.new_fields.size(), 1u);
}

TEST(FieldWidget, FlagsAndLimitsByKind) {
  PlacedWidget read_only = testing::text_widget("a", 0, 0, 10, 10);
  read_only.read_only = true;
  read_only.multiline = true;
  PlacedWidget password = testing::text_widget("b", 0, 0, 10, 10);
  password.kind = WidgetKind::Password{};
  PlacedWidget plain = testing::text_widget("c", 0, 0, 10, 10);
  PlacedWidget combo = testing::text_widget("d", 0, 0, 10, 10);
  combo.kind = WidgetKind::Choice{{}, false, false, true};
  PlacedWidget list = testing::text_widget("e", 0, 0, 10, 10);
  list.kind = WidgetKind::Choice{{}, true, true, false};
  PlacedWidget signature = testing::text_widget("f", 0, 0, 10, 10);
  signature.kind = WidgetKind::Signature{};
  const struct {
    const PlacedWidget& widget;
    // Flags are sums of PDF field bits: 4097 is read-only 1 plus multiline 4096, and 393216 is
    // combo 131072 plus editable 262144. Password is 8192 and multiple selection 2097152. An empty
    // value means that Ff is left out and not written as 0.
    std::optional<std::int64_t> flags;
    const char* type;
  } cases[] = {{read_only, 4097, "Tx"}, {password, 8192, "Tx"}, {plain, std::nullopt, "Tx"},
               {combo, 393216, "Ch"},   {list, 2097152, "Ch"},  {signature, std::nullopt, "Sig"}};
  for (const auto& c : cases) {
    WidgetRun run;
    const cos::CosDictionary& dict = run.write(c.widget);
    EXPECT_EQ(dict.get_integer("Ff"), c.flags) << c.widget.name;
    EXPECT_EQ(dict.get_name("FT"), c.type) << c.widget.name;
  }
  WidgetRun run;
  PlacedWidget limited = testing::text_widget("g", 0, 0, 10, 10);
  // Lengths above 100000 are cut down to that limit.
  limited.max_length = 250000;
  limited.border_style = EdgeMode::None;
  const cos::CosDictionary& dict = run.write(limited);
  EXPECT_EQ(dict.get_integer("MaxLen"), 100000);
  // No border is stated as a width of 0 and not by leaving BS out, since PDF viewers assume a
  // width of 1 when it is missing.
  EXPECT_EQ(dict.get("BS")->as_dictionary()->get("W")->as_number(), 0.0);
  // Without a border no border colour is written, and nothing else asks for MK.
  EXPECT_FALSE(dict.contains("MK"));
}

TEST(FieldWidget, ChoiceOptionsValuesAndSelectedIndices) {
  WidgetRun run;
  PlacedWidget widget = testing::text_widget("pick", 0, 0, 50, 50);
  // Each pair is the stored value followed by the text shown. If both are equal the option is a
  // single string, otherwise an array of the two.
  widget.kind = WidgetKind::Choice{{{"C", "C"}, {"a", "A"}, {"A", "A"}}, true, true, false};
  widget.value = "A\n\nC\nA\nzzz";
  widget.default_value = "C";
  const cos::CosDictionary& dict = run.write(widget);
  const cos::CosArray& options = *dict.get("Opt")->as_array();
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].as_string()->view(), "C");
  ASSERT_NE(options[1].as_array(), nullptr);
  EXPECT_EQ((*options[1].as_array())[0].as_string()->view(), "a");
  EXPECT_EQ((*options[1].as_array())[1].as_string()->view(), "A");
  EXPECT_EQ(dict.get("V")->as_array()->size(), 4u);
  // Selections are matched by stored value, so A selects index 2 and not index 1, which merely
  // shows A. The indices come out ascending and without repeats, although A is chosen twice and C
  // between them, and zzz matches nothing.
  EXPECT_EQ(numbers_of(dict.get("I")), (std::vector<double>{0, 2}));
  // A single default stays a plain string even in a list that allows several.
  EXPECT_EQ(dict.get("DV")->as_string()->view(), "C");

  WidgetRun unmatched;
  // A value that matches no option is still written to V. Only the indices are left out.
  widget.value = "nothing";
  widget.kind = WidgetKind::Choice{{{"x", "y"}}, false, false, false};
  const cos::CosDictionary& other = unmatched.write(widget);
  EXPECT_EQ(other.get("V")->as_string()->view(), "nothing");
  EXPECT_FALSE(other.contains("I"));
}

// The on value is turned into a state name, so a blank or Off becomes Yes. In these rows a box
// with a value is on and one without is Off.
TEST(FieldWidget, CheckBoxStatesAndAppearances) {
  const struct {
    const char* on_value;
    std::optional<std::string> value;
    const char* state;
    const char* on;
  } cases[] = {
      {"1", "1", "1", "1"}, {"1", std::nullopt, "Off", "1"}, {" ", "x", "Yes", "Yes"}, {"Off", "x", "Yes", "Yes"}};
  for (const auto& c : cases) {
    WidgetRun run;
    PlacedWidget widget = testing::text_widget("ok", 0, 0, 12, 12);
    widget.kind = WidgetKind::CheckBox{c.on_value};
    widget.value = c.value;
    widget.default_value = c.on_value;
    widget.items = {c.on_value, "0"};
    const cos::CosDictionary& dict = run.write(widget);
    EXPECT_EQ(dict.get_name("V"), c.state);
    // AS selects which appearance in AP is drawn, so it has to agree with V and name a key of the
    // N dictionary.
    EXPECT_EQ(dict.get_name("AS"), c.state);
    const cos::CosDictionary& normal = *dict.get("AP")->as_dictionary()->get("N")->as_dictionary();
    ASSERT_EQ(normal.size(), 2u);
    EXPECT_TRUE(normal.contains(c.on));
    EXPECT_TRUE(normal.contains("Off"));
    // The two states need separate streams, or a checked and an unchecked box would look the same.
    EXPECT_NE(normal.get(c.on)->as_reference()->number, normal.get("Off")->as_reference()->number);
    const cos::ObjectRef stream = run.document.resolve(*normal.get("Off"));
    // The appearance box starts at 0, 0 and takes the widget's size, independent of where the
    // widget sits on the page.
    EXPECT_EQ(numbers_of(stream->as_stream()->dict.get("BBox")), (std::vector<double>{0, 0, 12, 12}));
    EXPECT_EQ(dict.get("QZItems")->as_array()->size(), 2u);
  }
}

// Reset, print, save and link actions become an ordinary PDF action under A. A script is instead
// kept under QZXfaClick and gets no A entry, and a button without an action has neither key.
TEST(FieldWidget, ButtonsByClickAction) {
  const struct {
    std::optional<ButtonAction> action;
    const char* subtype;
    const char* named;
    bool script;
  } cases[] = {{ButtonAction::ResetForm{}, "ResetForm", nullptr, false},
               {ButtonAction::Print{}, "Named", "Print", false},
               {ButtonAction::SaveAs{}, "Named", "SaveAs", false},
               {ButtonAction::Uri{"https://x.org/"}, "URI", nullptr, false},
               {ButtonAction::Script{"a();b();"}, nullptr, nullptr, true},
               {std::nullopt, nullptr, nullptr, false}};
  for (const auto& c : cases) {
    WidgetRun run;
    PlacedWidget widget = testing::text_widget("go", 0, 0, 40, 20);
    widget.kind = WidgetKind::Button{"Go"};
    widget.click_action = c.action;
    const cos::CosDictionary& dict = run.write(widget);
    // 65536 is the push button bit. Without it a Btn field would be taken for a check box.
    EXPECT_EQ(dict.get_integer("Ff"), 65536);
    EXPECT_EQ(dict.get("MK")->as_dictionary()->get("CA")->as_string()->view(), "Go");
    EXPECT_EQ(dict.contains("QZXfaClick"), c.script);
    const cos::CosObject* action = dict.get("A");
    if (c.subtype == nullptr) {
      EXPECT_EQ(action, nullptr);
      // The remaining checks read the action dictionary, which does not exist in these rows.
      continue;
    }
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->as_dictionary()->get_name("S"), c.subtype);
    if (c.named != nullptr) {
      EXPECT_EQ(action->as_dictionary()->get_name("N"), c.named);
    }
  }
}

// A date stays a text field and gets two scripts: F formats the finished value and K checks the
// keystrokes. The same picture is quoted into both, so typing and display follow one pattern.
TEST(FieldWidget, DateFieldFormatsThroughItsPicture) {
  WidgetRun run;
  PlacedWidget widget = testing::text_widget("when", 0, 0, 40, 20);
  widget.kind = WidgetKind::Date{"mm/dd/yyyy"};
  const cos::CosDictionary& dict = run.write(widget);
  const cos::CosDictionary& actions = *dict.get("AA")->as_dictionary();
  EXPECT_EQ(actions.get("F")->as_dictionary()->get("JS")->as_string()->view(), "AFDate_FormatEx(\"mm/dd/yyyy\");");
  EXPECT_EQ(actions.get("K")->as_dictionary()->get("JS")->as_string()->view(), "AFDate_KeystrokeEx(\"mm/dd/yyyy\");");
  EXPECT_EQ(dict.get_name("FT"), "Tx");
}

}  // namespace
}  // namespace quirelet::xfa
