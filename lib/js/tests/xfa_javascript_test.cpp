// XFA JavaScript as the engine runs it: a real worker thread and engine context over a small
// node tree, read through node objects, SOM paths and the host objects, with the effects the
// scripts record.
#include "quirelet/js/xfa_javascript.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "formcalc_fixture.hpp"

namespace quirelet::js {
namespace {

using namespace std::chrono_literals;
using Kind = XfaEffectKind;

// SOM path of the node that run() makes the event's target, so it is what `this` means in these
// scripts and the path expected in effects on `this`. It has to exist in testing::sample_tree().
constexpr const char* kField = "form1[0].page1[0].a[0]";

// Runs one script against its own copy of the tree, so rows added or values set by one case cannot
// reach the next. The default loop and recursion budgets are wide enough for ordinary cases;
// LimitsStopTheRun passes tighter ones.
XfaScriptResult run(std::string_view source, xfa::ScriptNode tree = testing::sample_tree(),
                    std::uint64_t loops = 1'000'000, std::uint64_t recursion = 256,
                    std::chrono::nanoseconds limit = 30s) {
  // Several expectations come from these constants. "new" and "old" read back as event.newText and
  // event.prevText, and the page numbers 2 and 5 give currentPage 2 and numPages 5. The layout
  // object reports the same page as absPage() 2 but page() 3, counting from one.
  return run_xfa_javascript_worker(source, {"click", kField, "new", "old"}, XfaPageInfo{"Doc", 2, 5}, std::move(tree),
                                   loops, recursion, limit);
}

// The value text, "(none)" when absent, or "error: ..." for a failed run.
std::string outcome(const XfaScriptResult& result) {
  // The error is tested first, so a failed run compared with an expected value shows its message
  // in the test output.
  if (result.error) return "error: " + *result.error;
  // An absent value and an empty one stay distinct: a script ending in `var x = 1` gives "(none)",
  // while one ending in `null` gives "".
  return result.value_text.value_or("(none)");
}

// The arguments follow the member order of XfaScriptEffect. Parts left out are empty, so comparing
// with effect(Kind::Print) also checks that the run filled in no path, text or names.
XfaScriptEffect effect(Kind kind, std::string som = {}, std::string text = {}, std::vector<std::string> names = {}) {
  return {kind, std::move(som), std::move(text), std::move(names)};
}

// What a script's last value turns into: nothing for undefined, empty text for null, and text plus
// a truth value for a boolean. An object whose toString throws gives empty text and does not fail
// the run.
TEST(XfaJavaScript, CompletionValues) {
  struct Case {
    const char* source;
    const char* value;
    // Expected only for real booleans. The number 1 is truthy in JavaScript, yet its case wants no
    // truth value.
    std::optional<bool> truth;
  };
  const Case cases[] = {
      {"", "(none)", std::nullopt},
      {"var x = 1", "(none)", std::nullopt},
      {"true", "true", true},
      {"1 > 2", "false", false},
      {"null", "", std::nullopt},
      {"1", "1", std::nullopt},
      {"({toString: function () { throw new Error('no'); }})", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const XfaScriptResult result = run(c.source);
    EXPECT_EQ(outcome(result), c.value);
    EXPECT_EQ(result.value_truth, c.truth);
    EXPECT_FALSE(result.timed_out);
  }
}

// Reading in all its forms, with no effects checked. A few results are easy to misjudge: `in`
// answers true for any name tried here, so it does not show that a property exists, and each read
// of this.toString gives a new function, although event.target === this holds.
TEST(XfaJavaScript, ReadsNodesThroughObjectsAndSomPaths) {
  // Text to value, traced: b holds " 12.50 ", so rawValue is the number 12.5 and adding 1 prints
  // 13.5, while formattedValue keeps the blanks. List positions are cut to whole numbers, so
  // item(1.9) is item(1); -1, NaN and 3 (one past the end of three nodes) join as empty text.
  const std::pair<const char*, const char*> cases[] = {
      // The script's node is `this` and the event's target.
      {"this.rawValue", "hello"},
      {"this.name + ' ' + this.somExpression + ' ' + this.className", "a form1[0].page1[0].a[0] field"},
      {"event.target === this && xfa.resolveNode('').somExpression === this.somExpression", "true"},
      {"this.parent.name", "page1"},
      {"this.presence + ' ' + this.access + ' ' + this.mandatory", "visible open disabled"},
      // Values: null when empty, a Number for a numeric node whose text reads as one.
      {"typeof b.rawValue + ' ' + (b.rawValue + 1)", "number 13.5"},
      {"b.formattedValue", " 12.50 "},
      {"total.rawValue === null && total.isNull && !this.isNull", "true"},
      {"String(this) + JSON.stringify(this) + (this == 'hello')", "hello\"hello\"true"},
      {"this.toString === this.toString", "false"},
      {"try { this.toString.call({}); } catch (e) { e.message }", "not an XFA node"},
      {"('anything' in this) + ' ' + Object.keys(this).length + ' ' + (this.length === undefined)", "true 0 true"},
      // Properties the model does not hold read as stand-ins.
      {"this.font.typeface.value === '' && this.font.size.value", ""},
      {"try { String(this.font); } catch (e) { e.name }", "TypeError"},
      {"this.font.size = 3; this.font.size.value", ""},
      // The root and node lists.
      {"xfa.form.parent === null && xfa.form.instanceManager === undefined && xfa.form.all.length", "1"},
      {"page1.nodes.length + ':' + page1.nodes.item(1).name + page1.nodes.item(1.9).name + page1.nodes.item('1').name",
       "3:bbb"},
      {"[page1.nodes.item(-1), page1.nodes.item(NaN), page1.nodes.item(3)].join() === ',,'", "true"},
      {"Table.Row.all.length + ' ' + Table.Row.index + ' ' + Table.nodes.item(2).instanceIndex", "3 0 2"},
      // SOM resolution from the script's node and from other nodes.
      {"xfa.resolveNode('form1.Table.Row[1].Item').rawValue", "item1"},
      {"xfa.resolveNodes('form1.Table.Row[*]').length", "3"},
      {"xfa.resolveNode('nothing') === null && xfa.resolveNodes('nothing').length", "0"},
      {"this.resolveNode('').name + Address.resolveNode('City').rawValue", "aParis"},
      {"Address.City.rawValue + Table.Row.Item.rawValue", "Parisitem0"},
      {"Table.nonexistent === undefined && Table._nonexistent === undefined", "true"},
  };
  for (const auto& [source, expected] : cases) {
    SCOPED_TRACE(source);
    EXPECT_EQ(outcome(run(source)), expected);
  }
}

// Types matter here as much as values: xfa.host.version is the string "11", but app.viewerVersion
// is the number 24. The "objectz" case shows two outcomes of assignment: `xfa = 1` leaves the
// object in place without an error, while event.newText keeps the 'z' written to it.
TEST(XfaJavaScript, HostObjectsReportTheirValues) {
  const std::pair<const char*, const char*> cases[] = {
      {"[xfa.host.name, xfa.host.appType, xfa.host.variation, xfa.host.platform, xfa.host.title].join()",
       "Acrobat,Exchange-Pro,Full,WIN,Doc"},
      {"typeof xfa.host.version + xfa.host.version + typeof app.viewerVersion + app.viewerVersion", "string11number24"},
      {"xfa.host.language + app.language + app.viewerType + app.viewerVariation + app.platform",
       "enENUExchange-ProFullWIN"},
      {"xfa.host.currentPage + ' ' + xfa.host.numPages + ' ' + xfa.host.calculationsEnabled", "2 5 true"},
      {"[xfa.layout.page(9), xfa.layout.absPage(), xfa.layout.pageCount(), xfa.layout.absPageCount(), "
       "xfa.layout.h(this), xfa.layout.ready].join()",
       "3,2,5,5,0,true"},
      {"[event.name, event.newText, event.prevText, event.fullText, event.change, event.selStart, "
       "event.cancelAction].join()",
       "click,new,old,new,,0,false"},
      {"xfa.event === event && xfa.form === xfa.record && xfa.datasets.data === xfa.form", "true"},
      {"xfa.host.messageBox.length + ' ' + xfa.host.print.length + ' ' + app.alert.length", "4 8 4"},
      {"xfa = 1; event.newText = 'z'; typeof xfa + event.newText", "objectz"},
      {"xfa.template.anything.value === '' && xfa.host.response('q') === null && app.response() === null", "true"},
      {"xfa.host.messageBox('hi')", "1"},
  };
  for (const auto& [source, expected] : cases) {
    SCOPED_TRACE(source);
    EXPECT_EQ(outcome(run(source)), expected);
  }
}

// Scripts do two things at once: they change the tree the run itself reads, and they record
// effects in call order. Most cases check both, by reading back after a write. Refused writes,
// such as the presence 'Hidden' with a capital, record nothing and throw nothing.
TEST(XfaJavaScript, RecordsEffects) {
  const std::string row1 = "form1[0].Table[0].Row[1]";
  struct Case {
    const char* source;
    std::vector<XfaScriptEffect> effects;
    // The default suits scripts whose last expression is undefined. "error" is a marker for a run
    // that must fail, with the message left unchecked. A value after an assignment is the
    // right-hand side, as JavaScript defines it, so "locked" does not mean that the access was
    // stored.
    const char* value = "(none)";
  };
  // Row starts with three instances, 0 to 2. addInstance() therefore yields index 3 and count 4,
  // and insertInstance(0) also appends at 3. Removing goes from the end: setInstances(1) records
  // Row[2] and then Row[1], so each path is still valid when the effects are applied in order.
  // After removeInstance(1.7), cut to 1, the old third row moves down and item(1) reads item2. In
  // resetData, names are split at commas and trimmed, and empty ones dropped.
  const Case cases[] = {
      {"this.rawValue = 'x'", {effect(Kind::SetValue, kField, "x")}, "x"},
      {"this.rawValue = null; this.rawValue === null", {effect(Kind::SetValue, kField, "")}, "true"},
      {"page1.rawValue = 'x'; this.presence = 'Hidden'; this.access = 'locked'", {}, "locked"},
      {"'use strict'; this.foo = 1; this.name = 'q'; this.name", {}, "a"},
      {"this.presence = 'hidden'; this.presence", {effect(Kind::SetPresence, kField, "hidden")}, "hidden"},
      {"b.access = 'readOnly'", {effect(Kind::SetAccess, "form1[0].page1[0].b[0]", "readOnly")}, "readOnly"},
      {"try { this.rawValue = Symbol('s'); } catch (e) { e.name }", {}, "TypeError"},
      {"xfa.host.messageBox('hi'); app.alert({cMsg: 'm'})",
       {effect(Kind::Message, "hi"), effect(Kind::Message, "[object Object]")},
       "1"},
      {"xfa.host.resetData(' a ,, b '); xfa.host.resetData()",
       {effect(Kind::ResetData, {}, {}, {"a", "b"}), effect(Kind::ResetData)}},
      {"app.execMenuItem('save'); app.execMenuItem('SaveAs'); app.execMenuItem('Print')",
       {effect(Kind::Save), effect(Kind::Print)}},
      {"xfa.host.setFocus('b')", {effect(Kind::SetFocus, "form1[0].page1[0].b[0]")}},
      {"xfa.host.setFocus('no.such.node')", {effect(Kind::SetFocus, "no.such.node")}},
      {"xfa.host.setFocus(Address.City)", {effect(Kind::SetFocus, "form1[0].Address[0].City[0]")}},
      {"xfa.host.gotoURL('http://example.org/'); app.launchURL('mailto:x')",
       {effect(Kind::GotoUrl, "http://example.org/"), effect(Kind::GotoUrl, "mailto:x")}},
      {"xfa.host.print(); xfa.host.beep(); app.beep(); xfa.layout.relayout(); xfa.recalculate(1); this.remerge()",
       {effect(Kind::Print), effect(Kind::Beep), effect(Kind::Beep), effect(Kind::Relayout), effect(Kind::Recalculate),
        effect(Kind::Relayout)}},
      // A failure keeps what came before it.
      {"this.rawValue = 'before'; null.x", {effect(Kind::SetValue, kField, "before")}, "error"},
      // Instance managers, under the parent and through the global made of "_" and the name.
      {"var m = Table._Row; var r = m.addInstance(); m.count + ':' + r.index + ':' + r.somExpression",
       {effect(Kind::AddInstance, "form1[0].Table[0].Row[3]")},
       "4:3:form1[0].Table[0].Row[3]"},
      {"Table._Row.insertInstance(0).index", {effect(Kind::AddInstance, "form1[0].Table[0].Row[3]")}, "3"},
      {"Table._Row.removeInstance(1.7); Table._Row.count + Table.nodes.item(1).Item.rawValue",
       {effect(Kind::RemoveInstance, row1)},
       "2item2"},
      {"var m = Table._Row; m.removeInstance(-1); m.removeInstance(NaN); m.removeInstance(); m.count = -1;"
       "m.moveInstance(0, 1) === undefined && m.count",
       {},
       "3"},
      {"Table._Row.count = 2.9; Table._Row.count", {effect(Kind::RemoveInstance, "form1[0].Table[0].Row[2]")}, "2"},
      {"Table.Row.instanceManager.setInstances('4'); Table._Row.count",
       {effect(Kind::AddInstance, "form1[0].Table[0].Row[3]")},
       "4"},
      {"var m = Table._Row; m.setInstances(1); [m.min, m.max, m.count, m.className].join()",
       {effect(Kind::RemoveInstance, "form1[0].Table[0].Row[2]"), effect(Kind::RemoveInstance, row1)},
       "1,-1,1,instanceManager"},
      {"var m = Address._Nothing || page1.instanceManager; [m.count, m.min, m.max, m.addInstance()].join()",
       {},
       "1,1,1,"},
      {"'use strict'; try { Table._Row.className = 'x'; } catch (e) { e.name }", {}, "TypeError"},
      {"Table._Row.count === Table.Row.instanceManager.count && Table._Row !== Table._Row", {}, "true"},
      // A node object of a removed instance still reads its fields and records presence.
      {"var r = Table.nodes.item(2); Table._Row.removeInstance(2); r.presence = 'hidden'; r.name + r.Item.rawValue",
       {effect(Kind::RemoveInstance, "form1[0].Table[0].Row[2]"),
        effect(Kind::SetPresence, "form1[0].Table[0].Row[2]", "hidden")},
       "Rowitem2"},
      {"try { this.__xfaNode = 99; 'kept' } catch (e) { e.name }", {}, "TypeError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const XfaScriptResult result = run(c.source);
    // The string_view makes this a comparison of text; `==` on two const char pointers would
    // compare addresses.
    if (std::string_view(c.value) == "error")
      EXPECT_TRUE(result.error);
    else
      EXPECT_EQ(outcome(result), c.value);
    // Checked for failed runs too, since effects recorded before the failure must survive it.
    // Order and count have to match exactly.
    EXPECT_EQ(result.effects, c.effects);
  }
}

// Three rows and a maximum of 4 leave room for one more: the first call returns index 3, the
// second returns null, which join() prints as nothing, giving "3,,4,4".
TEST(XfaJavaScript, AddInstanceStopsAtTheMaximum) {
  xfa::ScriptNode tree = testing::sample_tree();
  // Relies on Table being the second child of the sample tree's root. Every row gets the maximum,
  // so the result does not depend on which row the manager takes it from.
  for (xfa::ScriptNode& row : tree.children[1].children) row.occur_max = 4;
  const XfaScriptResult result =
      run("var m = Table._Row; var added = m.addInstance(); [added.index, m.addInstance(), m.count, m.max].join()",
          std::move(tree));
  EXPECT_EQ(outcome(result), "3,,4,4");
  // The refused second call must leave no effect, or whoever applies the list would add a fifth
  // row.
  EXPECT_EQ(result.effects, (std::vector<XfaScriptEffect>{effect(Kind::AddInstance, "form1[0].Table[0].Row[3]")}));
}

// Names of nodes around the script's node become globals. The nearest level wins, and there the
// first of equal names: `twin` is "first", not "second" or the root's "outer". A node named Math
// must not replace the built-in object.
TEST(XfaJavaScript, DeclaresNodeNamesAlongTheAncestors) {
  using testing::field;
  using testing::subform;
  // This node is the target of the event below, so its path has to match the one passed to the
  // worker.
  xfa::ScriptNode here = field("here", "r[0].s[0].here[0]", "h");
  xfa::ScriptNode repeated = subform("Rep", "r[0].s[0].Rep[0]", {});
  repeated.repeatable = true;
  // `here` and `repeated` are moved into the tree and must not be used after this statement.
  xfa::ScriptNode tree =
      subform("r", "r[0]",
              {subform("s", "r[0].s[0]",
                       {std::move(here), field("twin", "r[0].s[0].twin[0]", "first"),
                        field("twin", "r[0].s[0].twin[1]", "second"), field("Math", "r[0].s[0].Math[0]"),
                        field("if", "r[0].s[0].if[0]"), field("9x", "r[0].s[0].9x[0]"),
                        field("a-b", "r[0].s[0].a-b[0]"), field("é", "r[0].s[0].é[0]"), std::move(repeated)}),
               field("twin", "r[0].twin[0]", "outer"), field("outerOnly", "r[0].outerOnly[0]", "o")});
  // typeof is used because it gives "undefined" for an undeclared name, where a plain read would
  // throw. `_Rep` exists as an instance manager for the repeatable subform; the field twin has no
  // `_twin`.
  const std::pair<const char*, const char*> cases[] = {
      {"twin.rawValue + ' ' + outerOnly.rawValue + ' ' + here.rawValue + ' ' + s.name + ' ' + r.name", "first o h s r"},
      {"typeof Math.max + ' ' + typeof _Rep.count + ' ' + typeof _twin", "function number undefined"},
      {"[typeof this['9x'], typeof this['a-b'], typeof globalThis['é'], typeof globalThis['if']].join()",
       "undefined,undefined,undefined,undefined"},
  };
  for (const auto& [source, expected] : cases) {
    SCOPED_TRACE(source);
    // Calls the worker directly because run() fixes the target to kField, which this tree lacks.
    // The tree is not moved, as later cases need it again.
    const XfaScriptResult result =
        run_xfa_javascript_worker(source, {"enter", "r[0].s[0].here[0]", "", ""}, {}, tree, 100'000, 64, 30s);
    EXPECT_EQ(outcome(result), expected);
  }
  EXPECT_TRUE(is_plain_identifier("$a_9"));
  // Stricter than JavaScript itself, which allows é in names; reserved words and the literal-like
  // `undefined` and `true` are refused as well.
  for (const char* refused : {"", "9a", "a b", "a-b", "é", "function", "undefined", "true"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(is_plain_identifier(refused));
  }
}

TEST(XfaJavaScript, ConsoleLinesAndTheirLimit) {
  const XfaScriptResult result = run("for (var i = 0; i < 1001; i++) console.println('line ' + i); console.show()");
  ASSERT_FALSE(result.error) << *result.error;
  // A fatal check, because front() on an empty vector is undefined behaviour.
  ASSERT_EQ(result.console_lines.size(), 1000u);
  EXPECT_EQ(result.console_lines.front(), "line 0");
  EXPECT_EQ(result.notes,
            std::vector<std::string>{"the script printed more than 1000 console lines; 1 more were left out"});
}

// Each limit has its own outcome: loop and call budgets end the run with an error inside the
// engine, while the time limit also sets timed_out.
TEST(XfaJavaScript, LimitsStopTheRun) {
  const XfaScriptResult loop = run("this.rawValue = 1; while (true) {}", testing::sample_tree(), 1000);
  EXPECT_EQ(loop.error, "the script ran more than 1000 loop iterations");
  // The write made before the endless loop is kept, with the number 1 recorded as text.
  EXPECT_EQ(loop.effects, (std::vector<XfaScriptEffect>{effect(Kind::SetValue, kField, "1")}));
  EXPECT_FALSE(loop.timed_out);

  // f has no end condition, so the call depth of 64 is what stops it; it contains no loop that
  // could use up the budget of 1000.
  const XfaScriptResult deep = run("function f(n) { return f(n + 1) + 1; } f(0)", testing::sample_tree(), 1000, 64);
  EXPECT_EQ(deep.error, "the script nested calls more than 64 deep");

  // Catching the call-depth error does not lift the loop limit.
  const XfaScriptResult caught =
      run("function f(n) { return f(n + 1) + 1; } try { f(0); } catch (e) {} while (true) {}", testing::sample_tree(),
          1000, 64);
  EXPECT_EQ(caught.error, "the script ran more than 1000 loop iterations");

  // A millisecond is far too short for a loop with this budget to end by itself, so the caller
  // abandons the run at its time limit.
  const XfaScriptResult endless = run("while (true) {}", testing::sample_tree(), 1'000'000'000'000, 64, 1ms);
  EXPECT_TRUE(endless.timed_out);
  // The limit is shown in seconds with one decimal, so 1 ms reads as 0.0.
  EXPECT_EQ(endless.error, "the script ran longer than 0.0 s and was abandoned");
  EXPECT_TRUE(endless.effects.empty());

  // 262,145 is 256 × 1024 + 1. Blanks alone would run as an empty script without an error, so a
  // failure here comes from the length of the source.
  const XfaScriptResult too_long = run(std::string(262'145, ' '));
  EXPECT_TRUE(too_long.error);
  EXPECT_FALSE(too_long.timed_out);
}

}  // namespace
}  // namespace quirelet::js
