// Presence and access overrides kept in the interactive form and applied to template copies.
#include <gtest/gtest.h>

#include "layout_fixture.hpp"
#include "quirelet/xfa/overrides.hpp"
#include "xfa_writer_fixture.hpp"

namespace quirelet::xfa {
namespace {

using testing::dict_of;

// The form is either object 1 with the catalog as object 2, or it sits directly inside the
// catalog, which then is object 1 itself. The two need different edits when something is stored in
// the form.
std::string form_with(const std::string& acroform, bool direct = false) {
  quirelet::testing::PdfBuilder builder;
  if (direct) {
    builder.add("<< /Type /Catalog /AcroForm " + acroform + " >>");
    return builder.build("/Root 1 0 R");
  }
  builder.add(acroform);
  builder.add("<< /Type /Catalog /AcroForm 1 0 R >>");
  return builder.build("/Root 2 0 R");
}

TEST(XfaOverridesStore, WrittenAndReadBack) {
  for (const bool direct : {false, true}) {
    cos::CosDocument document = testing::load(form_with("<< /Fields [] >>", direct));
    XfaOverrides overrides;
    overrides.presence["form1[0].sub1[0]"] = "hidden";
    // The bytes are a UTF-8 letter outside ASCII. Paths are stored as PDF names, so this letter
    // and the brackets have to survive the escaping both ways.
    overrides.presence["form1[0].b\xC3\xA9[0]"] = "invisible";
    overrides.access["form1[0].sub1[0].name[0]"] = "readOnly";
    ASSERT_TRUE(write_xfa_overrides(document, overrides));
    const auto form = find_acroform(document);
    ASSERT_TRUE(form);
    // Writing must not turn a direct form into an indirect one, or the reverse.
    EXPECT_EQ(form->indirect, !direct);
    const cos::CosDictionary& stored = *form->dictionary.get("QZXfaOverrides")->as_dictionary();
    ASSERT_EQ(stored.entries().size(), 2u);
    EXPECT_EQ(stored.entries()[0].key, "Presence");
    EXPECT_EQ(stored.entries()[1].key, "Access");
    // Saved and loaded again, the record comes back unchanged.
    const cos::CosDocument reread = testing::load(testing::save(document));
    const XfaOverrides back = read_xfa_overrides(reread);
    EXPECT_EQ(back.presence, overrides.presence);
    EXPECT_EQ(back.access, overrides.access);

    // Storing an empty set removes the entry altogether instead of leaving an empty dictionary
    // behind.
    ASSERT_TRUE(write_xfa_overrides(document, XfaOverrides{}));
    EXPECT_FALSE(find_acroform(document)->dictionary.contains("QZXfaOverrides"));
  }
}

TEST(XfaOverridesStore, OnlyAccess) {
  cos::CosDocument document = testing::load(form_with("<< >>"));
  XfaOverrides overrides;
  overrides.access["a[0]"] = "protected";
  ASSERT_TRUE(write_xfa_overrides(document, overrides));
  const auto form = find_acroform(document);
  const cos::CosDictionary& stored = *form->dictionary.get("QZXfaOverrides")->as_dictionary();
  // With no presence overrides just the Access part is written, without an empty Presence beside
  // it.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(stored.contains("Access"));
}

TEST(XfaOverridesStore, ReadingSkipsWhatIsNoText) {
  std::string many = "<< ";
  // The 10000 numbers are no text and are skipped, yet they use up the number of entries that is
  // read, so the valid /late after them is not reached and the count stays 0.
  for (int i = 0; i < 10000; ++i) many += "/n" + std::to_string(i) + " 1 ";
  many += "/late (hidden) >>";
  const struct {
    std::string stored;
    std::size_t presence;
  } cases[] = {
      {"<< /Presence << /a (hidden) /b 3 /c 1 0 R /d /hidden >> >>", 1},
      {"<< /Presence " + many + " >>", 0},
      {"(not a dictionary)", 0},
      {"<< /Presence [ (x) ] >>", 0},
      {"<< /Presence << /a#FFb (hidden) >> >>", 1},
  };
  for (const auto& c : cases) {
    const XfaOverrides overrides =
        read_xfa_overrides(testing::load(form_with("<< /QZXfaOverrides " + c.stored + " >>")));
    // In the first case just /a holds a string; the number, the reference and the name are passed
    // over. A record or a Presence of the wrong type counts as empty and is no error.
    EXPECT_EQ(overrides.presence.size(), c.presence) << c.stored;
  }
  const XfaOverrides bad_name =
      read_xfa_overrides(testing::load(form_with("<< /QZXfaOverrides << /Presence << /a#FFb (hidden) >> >> >>")));
  // The byte FF cannot occur in UTF-8 and is read as the replacement character. The literal is
  // split because the b would otherwise be taken as a further digit of the hex escape.
  EXPECT_EQ(bad_name.presence.begin()->first,
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_TRUE(read_xfa_overrides(testing::host_document()).presence.empty());
}

TEST(TemplateWithOverrides, SetsPresenceAndAccessOnACopy) {
  const XfaTemplate original = testing::parse_template_body(
      "<subform name=\"form1\"><subform name=\"sub1\"><field name=\"name\"/><field/><field/></subform>"
      "<draw name=\"d\"/></subform>");
  XfaOverrides overrides;
  // The spaces around a presence word are ignored, so this still hides the subform.
  overrides.presence["form1[0].sub1[0]"] = " hidden ";
  overrides.presence["form1[0].sub1[0].field[0]"] = "collapsed";
  overrides.access["form1[0].sub1[0].name[0]"] = "readOnly";
  overrides.access["form1[0].sub1[0].field[0]"] = " readOnly ";
  const XfaTemplate copy = template_with_overrides(original, overrides);
  const XfaSubform& sub = *copy.root.children[0].subform();
  EXPECT_EQ(sub.common.presence, XfaPresence::Hidden);
  EXPECT_EQ(sub.children[0].field()->access, XfaAccess::ReadOnly);
  // Both unnamed fields share the path field[0]; an access word with spaces means open.
  EXPECT_EQ(sub.children[1].field()->access, XfaAccess::Open);
  // The word collapsed was set for the path this field shares, and it leaves the field visible.
  EXPECT_EQ(sub.children[2].common().presence, XfaPresence::Visible);
  // The overrides go into a copy, so the caller's template keeps its own presence and access and
  // can be used again with other overrides.
  EXPECT_EQ(original.root.children[0].subform()->common.presence, XfaPresence::Visible);
  EXPECT_EQ(original.root.children[0].subform()->children[0].field()->access, XfaAccess::Open);
  // An empty set of overrides yields a tree equal to the original.
  EXPECT_EQ(template_with_overrides(original, XfaOverrides{}).root, original.root);
}

}  // namespace
}  // namespace quirelet::xfa
