// Appearances made for showing a form that asks viewers to make them: every button widget ends
// with a state its appearance can draw, following the field's value, text widgets get fresh
// appearances, and the document handed in is left as it was.
#include "quirelet/forms/display_appearances.hpp"

#include <gtest/gtest.h>

#include "form_fixture.hpp"

namespace quirelet::forms {
namespace {

// The widget's /AS, "<none>" without one.
std::string state_of(const cos::CosDocument& doc, std::uint32_t widget) {
  const cos::ObjectRef object = doc.get_object(widget);
  const auto state = object->dictionary_of() != nullptr ? object->dictionary_of()->get_name("AS") : std::nullopt;
  return state ? std::string(*state) : "<none>";
}

// The state names of the widget's normal appearance, in order, or "stream".
std::string normal_states(const cos::CosDocument& doc, std::uint32_t widget) {
  const cos::ObjectRef object = doc.get_object(widget);
  const cos::CosObject* ap = object->dictionary_of()->get("AP");
  if (ap == nullptr) return "<none>";
  const cos::ObjectRef ap_dict = doc.resolve(*ap);
  const cos::ObjectRef normal = doc.resolve(*ap_dict->dictionary_of()->get("N"));
  if (normal->as_stream() != nullptr) return "stream";
  std::string names;
  for (const auto& entry : normal->as_dictionary()->entries()) names += (names.empty() ? "" : " ") + entry.key;
  return names;
}

TEST(DisplayAppearances, ButtonStatesFollowTheValue) {
  const std::string blank = "<< /Type /XObject /Subtype /Form /BBox [0 0 18 18] /Length 0 >>\nstream\n\nendstream";
  struct Case {
    std::string widget;
    std::string state;
    std::string states;
  };
  const Case cases[] = {
      // No appearance at all: the writer's mark, on for the value.
      {"/V /Yes", "Yes", "Yes Off"},
      {"/V /Off", "Off", "Yes Off"},
      {"", "Off", "Yes Off"},
      // The author's appearance is kept; only the missing state is taken from the value.
      {"/V /On /AP << /N << /On 6 0 R /Off 6 0 R >> >>", "On", "On Off"},
      {"/V /Off /AP << /N << /On 6 0 R /Off 6 0 R >> >>", "Off", "On Off"},
      {"/V /On /AS /Off /AP << /N << /On 6 0 R /Off 6 0 R >> >>", "Off", "On Off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widget);
    const cos::CosDocument doc = test::form_document(
        "/Fields [5 0 R] /NeedAppearances true", "[5 0 R]",
        {"<< /FT /Btn /T (Box) /Type /Annot /Subtype /Widget /Rect [10 10 28 28] /P 3 0 R " + c.widget + " >>", blank});
    const std::vector<std::uint8_t> before = test::save_bytes(doc);
    const auto shown = with_display_appearances(doc);
    ASSERT_TRUE(shown);
    EXPECT_EQ(state_of(*shown, 5), c.state);
    EXPECT_EQ(normal_states(*shown, 5), c.states);
    EXPECT_EQ(test::save_bytes(doc), before);
  }
}

TEST(DisplayAppearances, OnlyAFormThatAsksGetsThem) {
  struct Case {
    std::string acroform;
    bool made;
  };
  const Case cases[] = {
      {"/Fields [5 0 R] /NeedAppearances true", true},
      {"/Fields [5 0 R] /NeedAppearances 7 0 R", true},
      {"/Fields [5 0 R] /NeedAppearances false", false},
      {"/Fields [5 0 R] /NeedAppearances 1", false},
      {"/Fields [5 0 R]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acroform);
    const cos::CosDocument doc = test::form_document(
        c.acroform, "[5 0 R]", {test::text_field("Name", "10 10 200 30", "/V (Ann)"), "null", "true"});
    const auto shown = with_display_appearances(doc);
    ASSERT_EQ(shown.has_value(), c.made);
    EXPECT_EQ(normal_states(doc, 5), "<none>");
    if (shown) {
      EXPECT_EQ(normal_states(*shown, 5), "stream");
    }
  }
}

}  // namespace
}  // namespace quirelet::forms
