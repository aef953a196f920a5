// The host objects as scripts see them: the natives, their argument conversions and their errors.
#include <gtest/gtest.h>

#include "quirelet/js/script_engine.hpp"

namespace quirelet::js {
namespace {

// Builds a field from the four members these tests use; the others keep their defaults. Without
// items it has nothing to choose from, as for a text field.
ScriptField field(std::string name, ScriptFieldKind kind, std::vector<std::string> values,
                  std::vector<ScriptFieldItem> items = {}) {
  ScriptField f;
  f.name = std::move(name);
  f.kind = kind;
  f.values = std::move(values);
  f.items = std::move(items);
  return f;
}

// The order matters: getNthFieldName and the list of changed fields follow it, and numFields
// expects 13. The text values probe when a script sees a number and when a string, with outer
// blanks, a leading zero, a plus sign, an exponent and "Infinity". "a.b" and "a.c" share a parent
// name, so that asking for "a" has something to find. A new entry changes the expected counts.
std::vector<ScriptField> sample_fields() {
  using K = ScriptFieldKind;
  return {
      field("name", K::Text, {" 42 "}),
      field("zip", K::Text, {"042"}),
      field("half", K::Text, {"0.5"}),
      field("plus", K::Text, {"+5"}),
      field("exp", K::Text, {"1e3"}),
      field("inf", K::Text, {"Infinity"}),
      field("empty", K::Text, {}),
      field("box", K::CheckBox, {}, {{"A", "A"}, {"B", "B"}}),
      field("list", K::List, {"a", "b"}, {{"a", "Alpha"}, {"b", "Beta"}}),
      field("combo", K::Combo, {"x"}, {{"x", "X"}, {"y", "Y"}}),
      field("a.b", K::Text, {"1"}),
      field("a.c", K::Text, {"2"}),
      field("amount", K::Text, {"1234.5"}),
  };
}

// Three pages give the page number a range of 0 to 2, on which the clamping cases rest.
ScriptDocumentInfo sample_document() {
  return {"form.pdf", {{"Title", "Tax form"}, {"Author", "Clerk"}}, 3, 0};
}

// The fields are made anew for each call, so what one script writes to them cannot reach the next.
// The two empty arguments leave out document scripts; the tests that need them call the engine
// directly.
ScriptOutcome run(std::string_view source, const ScriptEvent& event = console_event()) {
  const std::vector<ScriptField> fields = sample_fields();
  return start_script_engine(source, event, sample_document(), fields, {}, {});
}

// The last member defaults to false, so only cases that expect an error have to spell it out.
struct NativeCase {
  const char* source;
  const char* expected;  // the result text, or the error text when `fails`
  bool fails = false;
};

class HostNativeTest : public ::testing::TestWithParam<NativeCase> {};

// The fatal assertions come before each dereference, since reading an empty optional would be
// undefined.
TEST_P(HostNativeTest, GivesTheExpectedText) {
  const NativeCase& c = GetParam();
  const ScriptOutcome outcome = run(c.source);
  if (c.fails) {
    ASSERT_TRUE(outcome.error.has_value()) << c.source;
    EXPECT_EQ(*outcome.error, c.expected) << c.source;
  } else {
    // The message reads the error only when the assertion fails, which is just when there is one.
    ASSERT_FALSE(outcome.error.has_value()) << c.source << ": " << *outcome.error;
    // A script ending in null passes with an empty text; one ending in undefined has no result and
    // would stop here.
    ASSERT_TRUE(outcome.result.has_value()) << c.source;
    EXPECT_EQ(*outcome.result, c.expected) << c.source;
  }
}

// Out-of-range input is clamped where a page is set, 99 to 2 and -3 to 0, and a negative field
// index gives the first field, but an index past the end gives null. Writing to a fixed property
// such as app.viewerType is ignored without an error. The timer's text has not run by the time
// "typeof x" is read. The two Object.keys cases pin both the names and their order, so a new
// enumerable property has to be added there.
INSTANTIATE_TEST_SUITE_P(
    Document, HostNativeTest,
    ::testing::Values(NativeCase{"1 + 1", "2"}, NativeCase{"null", ""},
                      NativeCase{"numPages + ',' + this.numPages", "3,3"}, NativeCase{"typeof dirty", "function"},
                      NativeCase{"documentFileName", "form.pdf"},
                      NativeCase{"info.Title + '/' + info.Author", "Tax form/Clerk"}, NativeCase{"numFields", "13"},
                      NativeCase{"getNthFieldName(1) + getNthFieldName(-4) + getNthFieldName(99)", "zipnamenull"},
                      NativeCase{"getField('a').name", "a.b"}, NativeCase{"getField('nothing') === null", "true"},
                      NativeCase{"pageNum = 99; pageNum", "2"}, NativeCase{"pageNum = -3; pageNum", "0"},
                      NativeCase{
                          "app.viewerType + app.viewerVariation + app.viewerVersion + app.platform + app.language",
                          "Exchange-ProFull24WINENU"},
                      NativeCase{"app.viewerType = 'x'; app.viewerType", "Exchange-Pro"},
                      NativeCase{"typeof app.setTimeOut('x = 1', 10) + typeof x", "objectundefined"},
                      NativeCase{"app.alert('hi')", "1"}, NativeCase{"app.response('q')", ""},
                      NativeCase{"display.visible + display.hidden + display.noPrint + display.noView", "6"},
                      NativeCase{"color.red.join(' ') + '|' + color.dkGray.join(' ') + '|' + color.transparent.length",
                                 "RGB 1 0 0|G 0.25|1"},
                      NativeCase{"getField.length + ',' + app.launchURL.length + ',' + util.printd.length", "1,2,2"},
                      NativeCase{"Object.keys(event).join()",
                                 "name,type,value,change,changeEx,willCommit,rc,target,targetName,selStart,selEnd,"
                                 "commitKey,modifier,shift"},
                      NativeCase{"Object.keys(getField('name')).join()",
                                 "value,valueAsString,defaultValue,type,name,readonly,required,display,hidden,numItems,"
                                 "charLimit,exportValues,currentValueIndices,textColor,fillColor"}));

// A text becomes a number only in a plain form: " 42 " and "1e3" do, while "042", "+5" and
// "Infinity" stay strings. getItemAt returns the export value when the second argument is left
// out, but an explicit undefined counts as false and gives the label. Display values are cut to
// whole numbers and clamped to 0 to 3, so 7 becomes 3 and "abc" 0. Clearing hidden sets display to
// 0 and does not bring back an earlier 2. Unchecking widget 0 leaves B on, as B belongs to widget
// 1.
INSTANTIATE_TEST_SUITE_P(
    Fields, HostNativeTest,
    ::testing::Values(
        NativeCase{"getField('name').value === 42", "true"},
        NativeCase{"typeof getField('zip').value + getField('zip').value", "string042"},
        NativeCase{"getField('half').value * 2", "1"}, NativeCase{"getField('plus').value", "+5"},
        NativeCase{"getField('exp').value + 1", "1001"}, NativeCase{"typeof getField('inf').value", "string"},
        NativeCase{"getField('empty').value === ''", "true"},
        NativeCase{"getField('box').value + getField('box').valueAsString", "OffOff"},
        NativeCase{"getField('list').valueAsString + Array.isArray(getField('list').value)", "a,btrue"},
        NativeCase{"getField('combo').type + getField('box').type + getField('list').type", "comboboxcheckboxlistbox"},
        NativeCase{"getField('box').getItemAt(-1)", "B"}, NativeCase{"getField('list').getItemAt(0, false)", "Alpha"},
        NativeCase{"getField('list').getItemAt(0, undefined)", "Alpha"},
        NativeCase{"getField('list').getItemAt(0)", "a"},
        NativeCase{"getField('list').getItemAt(5)", "TypeError: list has no item 5", true},
        NativeCase{"getField('list').currentValueIndices.join()", "0,1"},
        NativeCase{"typeof getField('combo').currentValueIndices", "number"},
        NativeCase{"Array.isArray(getField('name').currentValueIndices)", "true"},
        NativeCase{"var b = getField('box'); b.checkThisBox(1); var r = b.isBoxChecked(1); b.checkThisBox(0, false); r "
                   "+ b.value",
                   "trueB"},
        NativeCase{"getField('box').checkThisBox(9)", "TypeError: box has no widget 9", true},
        NativeCase{"var b = getField('box'); b.value = 'Off'; b.value", "Off"},
        NativeCase{"var b = getField('box'); b.value = ['Yes', '']; b.value", "Yes"},
        NativeCase{"var c = getField('combo'); c.value = ['y', 'x']; c.valueAsString", "y"},
        NativeCase{"var f = getField('name'); var a = []; [7, -2, 1.9, 'abc'].forEach(function (v) { f.display = v; "
                   "a.push(f.display); }); a.join()",
                   "3,0,1,0"},
        NativeCase{"var f = getField('name'); f.display = 2; f.hidden = true; var h = f.display; f.hidden = false; h + "
                   "',' + f.display",
                   "1,0"},
        NativeCase{"getField('name').textColor.join()", "T"},
        NativeCase{"var f = getField('name'); f.textColor = ['RGB', 1, 0, 'x']; f.textColor.join(' ')", "RGB 1 0 0"},
        NativeCase{"var f = getField('name'); [f.charLimit, f.numItems, f.exportValues.length].join()", "0,0,0"},
        NativeCase{"var f = getField('name'); f.readonly = 1; f.required = 'yes'; f.readonly && f.required", "true"},
        NativeCase{"var v = getField('name'); v.value = 'new'; getField('name').value", "new"},
        NativeCase{"var f = getField('name'); f.name = 'x'; f.name", "name"},
        NativeCase{"var f = getField('name'); Object.getOwnPropertyDescriptor(f, 'getItemAt').enumerable", "false"},
        NativeCase{"getField({ toString: function () { throw new Error('boom'); } })", "Error: boom", true},
        NativeCase{"getField('name').value = Symbol('s')", "TypeError: cannot string coerce Symbol", true}));

// The digit after a comma flag picks the separators: 0 gives 1,234,567, 2 gives 1.234,50 and 3
// gives 1234,5. "%d" cuts toward zero, and "%x" shows -1 as 64 bits. printd accepts an object
// whose getters can be called, so the fake date passes while a getter of 5 does not: month -2.7 is
// cut to -2 and printed one higher as -1, and 1e300 stops at the largest 64-bit integer. In printx
// a 9 skips input until a digit comes, so "a1b2" under "9-9" gives "1-2".
INSTANTIATE_TEST_SUITE_P(
    Util, HostNativeTest,
    ::testing::Values(
        NativeCase{"util.printf('%d', 3.9) + util.printf('%d', -3.9) + util.printf('%d', -0.4)", "3-30"},
        NativeCase{"util.printf('%d') + '|' + util.printf('%x')", "NaN|0"},
        NativeCase{"util.printf('%,0d', 1234567) + '|' + util.printf('%d', 1234567)", "1,234,567|1234567"},
        NativeCase{"util.printf('%,2.2f', 1234.5) + '|' + util.printf('%,3.1f', 1234.5)", "1.234,50|1234,5"},
        NativeCase{"util.printf('%.0f', 2.5) + util.printf('%.0f', 3.5) + '|' + util.printf('%f', 1)", "24|1.000000"},
        NativeCase{"[util.printf('%+d', 5), util.printf('% d', 5), util.printf('%+ d', 5)].join('|')", "+5| 5|+5"},
        NativeCase{"util.printf('%06.2f', -1.5) + '|' + util.printf('%5s', 'ab') + '|' + util.printf('%05s', 'ab')",
                   "-01.50|   ab|   ab"},
        NativeCase{"util.printf('%-5d', 1)", "15d"},
        NativeCase{"util.printf('%x', 255) + '|' + util.printf('%x', -1)", "FF|FFFFFFFFFFFFFFFF"},
        NativeCase{"util.printf('%.2s', 'abc') + util.printf('%%') + util.printf('100%') + util.printf('%,d', 5)",
                   "ab%1005"},
        NativeCase{"util.printf('%99999d', 1)", "TypeError: util.printf: a width or precision is too large", true},
        NativeCase{"var d = new Date(2024, 2, 5, 14, 7, 9); [util.printd(0, d), util.printd(1, d), util.printd(2, "
                   "d)].join('|')",
                   "D:20240305140709|2024.03.05 14:07:09|3/5/24 2:07:09 pm"},
        NativeCase{
            "var d = new Date(2024, 2, 5, 14, 7, 9); [util.printd('mmmm d, yyyy', d), util.printd('ddd mmm dd', d),"
            " util.printd('h t', d), util.printd('\\\\m\\\\d', d), util.printd('yyyyyy', d), util.printd('0', "
            "d)].join('|')",
            "March 5, 2024|Tue Mar 05|2 p|md|2024|0"},
        NativeCase{"util.printd('yyyy', '2024')", "TypeError: util.printd needs a Date", true},
        NativeCase{"util.printd('yyyy')", "TypeError: util.printd needs a Date", true},
        NativeCase{"util.printd('yyyy', new Date('not a date'))", "TypeError: invalid date", true},
        NativeCase{"util.printd('yyyy', {getFullYear: 5})", "TypeError: util.printd needs a Date", true},
        NativeCase{"var fake = {getFullYear: function () { return 2.7; }, getMonth: function () { return -2.7; },"
                   " getDate: function () { return 1e300; }, getDay: function () { return 0; }, getHours: function () "
                   "{ return 0; },"
                   " getMinutes: function () { return 0; }, getSeconds: function () { return 0; }};"
                   " util.printd('yy m d', fake)",
                   "02 -1 9223372036854775807"},
        NativeCase{"util.printx('(999) 999-9999', '5555551234')", "(555) 555-1234"},
        NativeCase{"[util.printx('>AAA', 'abc'), util.printx('9-9', 'a1b2'), util.printx('99', '1'), util.printx('?*', "
                   "'hello'),"
                   " util.printx('\\\\9', 'x'), util.printx('<X=X', 'AB')].join('|')",
                   "ABC|1-2|1|hello|9|aB"},
        NativeCase{"util.printx('>*', 'stra\\u00dfe')", "STRASSE"}));

// The format helpers write their answer back to event.value, and the range check answers through
// event.rc, so the cases read the event afterwards. A parent name stands for the fields below it:
// the sum over "a" and "amount" is 1 + 2 + 1234.5 = 1237.5. Names may also come as one text with
// commas. AFMergeChange replaces the selection from 1 up to 2, the "b", but returns the value
// alone once willCommit is set.
INSTANTIATE_TEST_SUITE_P(
    AcrobatHelpers, HostNativeTest,
    ::testing::Values(
        NativeCase{"event.value = '1234.5'; AFNumber_Format(2, 0, 0, 0, '$', true); event.value", "$1,234.50"},
        NativeCase{"event.value = '0.256'; AFPercent_Format(1, 0); event.value", "25.6%"},
        NativeCase{"event.value = '5555551234'; AFSpecial_Format(2); event.value", "(555) 555-1234"},
        NativeCase{"AFSimple_Calculate('SUM', ['a', 'amount']); event.value", "1237.5"},
        NativeCase{"AFSimple_Calculate('PRD', 'a.b, a.c'); event.value", "2"},
        NativeCase{"event.value = '42'; AFRange_Validate(true, 0, true, 10); event.rc", "false"},
        NativeCase{"event.value = '5'; AFRange_Validate(true, 0, true, 10); event.rc", "true"},
        NativeCase{"AFMakeNumber('1,234.50') + 1", "1235.5"}, NativeCase{"AFMakeNumber('abc')", ""},
        NativeCase{
            "event.value = 'abc'; event.change = 'X'; event.selStart = 1; event.selEnd = 2; AFMergeChange(event)",
            "aXc"},
        NativeCase{"event.value = 'abc'; event.change = 'X'; event.willCommit = true; AFMergeChange(event)", "abc"}));

TEST(HostObjectTest, EventResultsAreReadFromTheEventObject) {
  // Assigning a new object to event does not lose the results: they are read from the object the
  // engine made. The value comes back as text, and changeEx does not spill into change.
  ScriptOutcome outcome = run("event.rc = false; event.value = 12; event.changeEx = 'z'; event = {}; 'ok'");
  EXPECT_FALSE(outcome.rc);
  EXPECT_EQ(outcome.value, "12");
  EXPECT_EQ(outcome.change, "");
  // Any truthy value counts as acceptance, and 0 as refusal.
  outcome = run("event.rc = 'yes'; event.change = 'c'");
  EXPECT_TRUE(outcome.rc);
  EXPECT_EQ(outcome.change, "c");
  EXPECT_FALSE(run("event.rc = 0").rc);
  // A call that returns undefined leaves the result empty, unlike null, which gives an empty text.
  EXPECT_FALSE(run("function f() {} f()").result.has_value());
}

TEST(HostObjectTest, FieldEventsSeeTheirTarget) {
  const ScriptOutcome outcome =
      run("event.target.name + ':' + event.targetName + ':' + event.value + ':' + event.willCommit",
          new_field_event("Keystroke", "a.c", "typed"));
  EXPECT_EQ(outcome.result, "a.c:a.c:typed:true");
  // A console event has no field, so its target is null and scripts can test for that.
  EXPECT_EQ(run("event.target === null").result, "true");
}

// Messages may be passed as an object with cMsg, in an array or not at all, which gives an empty
// alert. console.clear drops the lines before it, so "a" is gone. setFocus is called without its
// field and still knows that it belongs to "zip".
TEST(HostObjectTest, ListsAndRequestsComeBackInOrder) {
  const ScriptOutcome outcome =
      run("app.alert({cMsg: 'first'}); app.alert(['x']); app.alert(); console.println('a'); console.clear();"
          " console.println('b'); resetForm(['a', 'name']); print(); pageNum = 1; app.launchURL({cURL: "
          "'https://a.example'});"
          " submitForm('https://b.example'); var s = getField('zip').setFocus; s(); app.beep();");
  ASSERT_FALSE(outcome.error.has_value()) << *outcome.error;
  EXPECT_EQ(outcome.alerts, (std::vector<std::string>{"first", "x", ""}));
  EXPECT_EQ(outcome.console_lines, std::vector<std::string>{"b"});
  // Requests of all kinds share one list in the order of the calls; separate lists would lose
  // whether printing came before the page change.
  const std::vector<ScriptRequest> expected{ResetFormRequest{{"a", "name"}},
                                            PrintRequest{},
                                            GoToPageRequest{1},
                                            LaunchUrlRequest{"https://a.example"},
                                            SubmitFormRequest{"https://b.example"},
                                            SetFocusRequest{"zip"},
                                            BeepRequest{}};
  EXPECT_EQ(outcome.requests, expected);
}

// Writing counts as a change even if nothing differs. Reading " 42 " gives the number 42, so
// writing it back stores "42" without blanks, and the box, already off, is reported with no
// values. The combo was written first but comes last, as in the field list.
TEST(HostObjectTest, ChangedFieldsComeBackInFieldOrder) {
  const ScriptOutcome outcome =
      run("getField('combo').value = 'y'; getField('name').value = getField('name').value; "
          "getField('box').checkThisBox(0, false)");
  ASSERT_FALSE(outcome.error.has_value()) << *outcome.error;
  ASSERT_EQ(outcome.changed_fields.size(), 3u);
  EXPECT_EQ(outcome.changed_fields[0].name, "name");
  EXPECT_EQ(outcome.changed_fields[0].values, std::vector<std::string>{"42"});
  EXPECT_EQ(outcome.changed_fields[1].name, "box");
  EXPECT_TRUE(outcome.changed_fields[1].values.empty());
  EXPECT_EQ(outcome.changed_fields[2].name, "combo");
  EXPECT_EQ(outcome.changed_fields[2].values, std::vector<std::string>{"y"});
}

// A failure does not undo anything: the alert and the field change made before it are returned.
// The event's acceptance and value are still those it started with, as the script did not touch
// them.
TEST(HostObjectTest, AFailingScriptKeepsWhatItRecorded) {
  const ScriptOutcome outcome = run("app.alert('before'); getField('name').value = 'x'; undefinedFunction();",
                                    new_field_event("Validate", "name", "given"));
  ASSERT_TRUE(outcome.error.has_value());
  EXPECT_EQ(*outcome.error, "ReferenceError: identifier 'undefinedFunction' undefined");
  EXPECT_TRUE(outcome.rc);
  EXPECT_EQ(outcome.value, "given");
  EXPECT_EQ(outcome.alerts, std::vector<std::string>{"before"});
  EXPECT_EQ(outcome.changed_fields.size(), 1u);
}

TEST(HostObjectTest, DocumentScriptsRunFirstAndShareTheContext) {
  const std::vector<ScriptField> fields = sample_fields();
  // The second script calls a function from the first, so this fails if they run out of order or
  // in separate contexts: twice(4) is 8, and the source doubles it to 16.
  const std::vector<std::string> scripts{"function twice(x) { return 2 * x; }", "var base = twice(4);"};
  ScriptOutcome outcome = start_script_engine("twice(base)", console_event(), {}, fields, scripts, {});
  EXPECT_EQ(outcome.result, "16");
  // An error in a document script ends the whole run: neither the next document script nor the
  // source gets to add its alert.
  const std::vector<std::string> failing{"app.alert('doc'); throw new Error('stop');", "app.alert('never')"};
  outcome = start_script_engine("app.alert('source')", console_event(), {}, fields, failing, {});
  EXPECT_EQ(outcome.error, "Error: stop");
  EXPECT_EQ(outcome.alerts, std::vector<std::string>{"doc"});
}

TEST(HostObjectTest, TextsAreUtf8BothWays) {
  const std::vector<ScriptField> fields{field("\xC3\xA9t\xC3\xA9", ScriptFieldKind::Text, {"\xF0\x9F\x98\x80"})};
  // Scripts count in UTF-16 units, so the single emoji has length 2, yet it comes back as its four
  // UTF-8 bytes.
  const ScriptOutcome outcome = start_script_engine("var f = getField('\xC3\xA9t\xC3\xA9'); f.value.length + f.value",
                                                    console_event(), {}, fields, {}, {});
  EXPECT_EQ(outcome.result, "2\xF0\x9F\x98\x80");
  // Half of a surrogate pair has no UTF-8 form and becomes the replacement character; the "x"
  // after it is kept.
  EXPECT_EQ(run("'\\ud800x'").result, "\xEF\xBF\xBDx");
}

}  // namespace
}  // namespace quirelet::js
