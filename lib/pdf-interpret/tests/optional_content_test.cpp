/*
 * Checks which optional content groups a document hides and what that does to the visibility stack
 * during drawing. A configuration is loaded from the document's default settings, with the
 * caller's overrides applied on top, and answers is_hidden by object id. The later tests enter
 * groups and membership dictionaries, either through an interpreter context or directly on the
 * configuration, and look at the entry pushed. Each new entry already includes the visibility
 * around it, so the top of the stack speaks for the whole nesting.
 */
#include "quirelet/pdf-interpret/optional_content.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quirelet/pdf-interpret/interpreter_context.hpp"
#include "resource_fixtures.hpp"

namespace quirelet::pdf_interpret {
namespace {

using fixtures::TestDocument;
using pdf_syntax::SyntaxObjectId;

// The position in this list fixes the object number: the groups are objects 1, 2 and 3, which the
// references in the test data and in hidden_groups rely on.
const std::vector<std::string> kGroups = {
    "<< /Type /OCG /Name (One) >>",
    "<< /Type /OCG /Name (Two) >>",
    "<< /Type /OCG /Name (Three) >>",
};

std::string properties(const std::string& defaults) {
  return "/OCProperties << /OCGs [1 0 R 2 0 R 3 0 R] /D << " + defaults + " >> >>";
}

std::vector<bool> hidden_groups(const OptionalContentConfig& config) {
  return {config.is_hidden({1, 0}), config.is_hidden({2, 0}), config.is_hidden({3, 0})};
}

TEST(OptionalContentConfigLoad, DefaultConfigurationAndOverrides) {
  // Where settings disagree, the later step wins: /BaseState first, then /ON, then /OFF, then the
  // overrides in their given order. Group 1 in both lists is therefore hidden, and a group hidden
  // and then shown by two overrides is visible. The bool in an override means visible, the reverse
  // of the `hidden` column.
  const struct {
    std::string name;
    std::string defaults;
    std::vector<LayerOverride> overrides;
    std::vector<bool> hidden;
  } cases[] = {
      {"nothing hidden by default", "", {}, {false, false, false}},
      {"BaseState OFF with ON", "/BaseState /OFF /ON [2 0 R]", {}, {true, false, true}},
      {"BaseState Unchanged is ON", "/BaseState /Unchanged /OFF [3 0 R]", {}, {false, false, true}},
      {"listed in ON and OFF is hidden", "/ON [1 0 R] /OFF [1 0 R]", {}, {true, false, false}},
      {"direct elements are skipped", "/OFF [<< /Type /OCG >> 2 0 R 7]", {}, {false, true, false}},
      {"OFF not an array", "/OFF 2 0 R", {}, {false, false, false}},
      {"override shows under BaseState OFF", "/BaseState /OFF", {{1, 0, true}}, {false, true, true}},
      {"override hides what ON lists", "/ON [2 0 R]", {{2, 0, false}}, {false, true, false}},
      {"overrides apply in order", "", {{3, 0, false}, {3, 0, true}}, {false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TestDocument document(kGroups, properties(c.defaults));
    const OptionalContentConfig config = OptionalContentConfig::load(document.document().context(), c.overrides);
    EXPECT_EQ(hidden_groups(config), c.hidden);
  }
}

TEST(OptionalContentConfigLoad, DocumentsWithoutConfigurationHideOnlyOverrides) {
  // Three ways to have no defaults: a document without /OCProperties, a context without a
  // document, and /OCProperties without /D. Nothing is hidden by default in any of them, but an
  // override still takes effect where one is given.
  const TestDocument plain(kGroups);
  const LayerOverride hide_two[] = {{2, 0, false}};
  EXPECT_EQ(hidden_groups(OptionalContentConfig::load(plain.document().context(), hide_two)),
            (std::vector<bool>{false, true, false}));
  EXPECT_EQ(hidden_groups(OptionalContentConfig::load(pdf_syntax::SyntaxContext(), hide_two)),
            (std::vector<bool>{false, true, false}));
  const TestDocument no_d(kGroups, "/OCProperties << /OCGs [1 0 R] >>");
  EXPECT_EQ(hidden_groups(OptionalContentConfig::load(no_d.document().context(), {})),
            (std::vector<bool>{false, false, false}));
}

// What entering an XObject's OC entry did: whether it pushed, and the stack afterwards.
struct Entered {
  // False means that the entry was ignored and the stack did not grow, so there is nothing to pop
  // for it.
  bool pushed;
  std::vector<bool> stack;
};

class OptionalContentVisibility : public ::testing::Test {
 protected:
  // Groups 1 and 2 hidden, 3 visible; objects 4 on are the test's dictionaries.
  TestDocument document_{{kGroups[0], kGroups[1], kGroups[2],
                          "<< /Type /OCMD /OCGs [1 0 R 2 0 R] /P /AllOff >>",            // 4
                          "<< /Type /OCMD /OCGs [1 0 R 3 0 R] /P /AllOff >>",            // 5
                          "<< /Type /OCMD /P /AllOff >>",                                // 6
                          "<< /Type /OCMD /P /AnyOff >>",                                // 7
                          "<< /Type /OCMD /OCGs 1 0 R >>",                               // 8
                          "<< /Type /OCMD /OCGs [3 0 R] /P /AllOn /VE [/Not 3 0 R] >>",  // 9
                          "<< /Type /OCMD /OCGs [1 0 R 3 0 R] /P /Bogus >>",             // 10
                          "<< /Type /OCMD /OCGs [1 0 R 3 0 R] /P /AllOn >>",             // 11
                          "<< /Type /OCMD /OCGs [1 0 R 3 0 R] /P /AnyOff >>"},           // 12
                         properties("/OFF [1 0 R 2 0 R]")};
  // Declared after document_ because members are initialised in that order and loading reads from
  // the document.
  OptionalContentConfig config_ = OptionalContentConfig::load(document_.document().context(), {});

  // Reads the entries as part of a form dictionary and enters its /OC with `outer` as the
  // visibility already in force.
  Entered enter(const std::string& xobject_entries, std::vector<bool> outer = {}) {
    const std::string text = "<< /Subtype /Form " + xobject_entries + " >>";
    pdf_syntax::SyntaxReader reader(testing::bytes(text));
    const auto dict = reader.read_dict(document_.document().context());
    // An ASSERT macro returns without a value and so cannot stand in a function that returns one;
    // hence EXPECT.
    EXPECT_TRUE(dict.has_value());
    // A page job's context over the document: it reads the document's configuration itself.
    InterpreterContext context(kIdentityMatrix, Rect{0, 0, 10, 10}, InterpreterCache::create(),
                               document_.document().xref(), InterpreterSettings::make_default());
    context.visibility = std::move(outer);
    const bool pushed = context.enter_optional_content(*dict);
    return Entered{pushed, std::move(context.visibility)};
  }
};

TEST_F(OptionalContentVisibility, GroupsAndMembershipPolicies) {
  // Without /P a membership dictionary uses AnyOn: it is visible if at least one of its groups is.
  // Without /OCGs it is visible whatever the policy. For object 9 an evaluated /VE would hide the
  // content, as group 3 is on, so the visible result shows that only /P counts. A direct group
  // dictionary is drawn even though it bears the name of a hidden group, because groups are hidden
  // by object id.
  const struct {
    std::string name;
    std::string entry;
    bool visible;
  } cases[] = {
      {"hidden group", "/OC 1 0 R", false},
      {"visible group", "/OC 3 0 R", true},
      {"AllOff over two hidden groups", "/OC 4 0 R", true},
      {"AllOff with one group on", "/OC 5 0 R", false},
      {"no OCGs under AllOff", "/OC 6 0 R", true},
      {"no OCGs under AnyOff", "/OC 7 0 R", true},
      {"one reference to a hidden group, AnyOn", "/OC 8 0 R", false},
      {"VE is not evaluated", "/OC 9 0 R", true},
      {"unknown policy is AnyOn", "/OC 10 0 R", true},
      {"AllOn with one hidden", "/OC 11 0 R", false},
      {"AnyOff with one hidden", "/OC 12 0 R", true},
      {"direct OCG dictionary is drawn", "/OC << /Type /OCG /Name (One) >>", true},
      {"direct OCMD over hidden groups", "/OC << /Type /OCMD /OCGs [1 0 R 2 0 R] >>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Entered entered = enter(c.entry);
    EXPECT_TRUE(entered.pushed);
    ASSERT_EQ(entered.stack.size(), 1U);
    EXPECT_EQ(entered.stack.back(), c.visible);
  }
}

TEST_F(OptionalContentVisibility, EntriesFoldInTheEnclosingVisibility) {
  const Entered nested = enter("/OC 3 0 R", {false});
  ASSERT_EQ(nested.stack.size(), 2U);
  EXPECT_FALSE(nested.stack.back()) << "a visible group inside hidden content stays hidden";
  EXPECT_FALSE(is_visible(nested.stack));

  const Entered absent = enter("/Name /X");
  EXPECT_FALSE(absent.pushed);
  EXPECT_TRUE(absent.stack.empty());
  // A number is neither a group nor a membership dictionary, so nothing is pushed, and an empty
  // stack counts as visible.
  const Entered not_a_dict = enter("/OC 5");
  EXPECT_FALSE(not_a_dict.pushed);
  EXPECT_TRUE(is_visible(not_a_dict.stack));

  VisibilityStack marked;
  // On an empty stack this pushes true, and otherwise it repeats the top. Marked content without a
  // visibility of its own can thus be closed with a pop like any other.
  push_unchanged_visibility(marked);
  EXPECT_EQ(marked, std::vector<bool>{true});
  marked.back() = false;
  push_unchanged_visibility(marked);
  EXPECT_EQ(marked, (std::vector<bool>{false, false}));
}

TEST_F(OptionalContentVisibility, MarkedContentGroupsByReference) {
  VisibilityStack stack;
  const auto group = document_.document().context().resolve_dict({2, 0});
  ASSERT_TRUE(group.has_value());
  config_.enter_group(stack, *group, {2, 0});
  EXPECT_EQ(stack, std::vector<bool>{false});
  const auto ocmd = document_.document().context().resolve_dict({4, 0});
  ASSERT_TRUE(ocmd.has_value());
  // Cleared so that the hidden entry of group 2 does not enclose the next one.
  stack.clear();
  // Object 4 asks for AllOff over the two hidden groups, so it is visible; taken as a plain group
  // it would not test the policy at all.
  config_.enter_group(stack, *ocmd, {4, 0});
  EXPECT_EQ(stack, std::vector<bool>{true}) << "an OCMD reached by reference is read as membership";
}

}  // namespace
}  // namespace quirelet::pdf_interpret
