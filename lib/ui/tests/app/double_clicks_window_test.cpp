// Double clicks that no other window test makes, made in the real window where the
// accessibility tree and the page's place on screen say the thing is: each row names the tool
// or panel it starts from, where the double click lands, and what the window shows afterwards.
// The rows run in order on one document.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "page_view_window.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::PageViewWindow;
using view_testing::rect_of;

constexpr double kPageWidth = 300;
constexpr double kPageHeight = 200;

// Two pages of 300 x 200 points with a line of Helvetica each; the first also holds Bob's
// rectangle comment at (150, 20)-(280, 60) and the text field "Name" at (20, 60)-(120, 82).
std::string pages_with_a_comment_and_a_field() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [9 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < 2; ++i) {
    const std::string annots = i == 0 ? " /Annots [8 0 R 9 0 R]" : "";
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents " + std::to_string(5 + 2 * i) +
            " 0 R /Resources << /Font << /F1 3 0 R >> >>" + annots + " >>");
    pdf.add_stream("", "BT /F1 18 Tf 20 150 Td (Secret words on page " + std::to_string(i + 1) + ") Tj ET\n");
  }
  pdf.add("<< /Type /Annot /Subtype /Square /NM (s1) /T (Bob) /Contents (Box) /C [1 0 0] /Rect [150 20 280 60] >>");
  pdf.add(
      "<< /FT /Tx /T (Name) /Type /Annot /Subtype /Widget /Rect [20 60 120 82] /P 4 0 R "
      "/DA (/Helv 12 Tf 0 g) >>");
  return pdf.build("/Root 1 0 R");
}

class DoubleClicksWindow : public PageViewWindow {
 protected:
  void SetUp() override {
    start(pages_with_a_comment_and_a_field());
    if (IsSkipped() || HasFatalFailure()) return;
    ok({"set", "key=zoom", "value=100"});
    settled([](const json& s) { return s["zoom_percent"] == 100 && rect_of(s, 1).is_array(); });
  }

  // A point of page 1 (PDF points, origin bottom left) where the screen shows it now.
  std::pair<double, double> on_page(double x, double y) {
    const json page = rect_of(settled([](const json& s) { return rect_of(s, 1).is_array(); }), 1);
    const double scale = (page[2].get<double>() - page[0].get<double>()) / kPageWidth;
    return {page[0].get<double>() + x * scale, page[1].get<double>() + (kPageHeight - y) * scale};
  }
  // The middle of the widget of that role whose label begins with `label`, once it is shown.
  std::pair<double, double> middle_of(const std::string& label, const std::string& role) {
    for (int i = 0; i < 100; ++i) {
      const json widgets = ok({"inspect", "query=" + label, "limit=5000"})["widgets"];
      for (const json& w : widgets) {
        if (!w.value("label", "").starts_with(label) || w.value("role", "") != role || !w["rect"].is_array()) continue;
        const json& r = w["rect"];
        return {(r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "never shown: " << role << " " << label;
    return {0, 0};
  }
};

TEST_F(DoubleClicksWindow, EachDoubleClickDoesWhatItsPlaceOffers) {
  struct Case {
    std::string what;
    std::string command;
    std::function<std::pair<double, double>()> where;
    std::function<bool(const json& state)> done;
  };
  const Case cases[] = {
      {"a word with the Redact tool marks it", "redact.mark", [&] { return on_page(45, 156); },
       [](const json& s) { return s["documents"][0]["dirty"] == true && s["active"]["selection"].is_null(); }},
      {"a comment's card opens its text for editing", "comment.list",
       [&] { return middle_of("Rectangle by Bob", "Button"); },
       [](const json& s) { return s["comments"]["panel"]["editing"].is_object(); }},
      {"a thumbnail of the organizer opens its page", "page.organize",
       [&] { return middle_of("Page 2", "ListBoxOption"); },
       [](const json& s) { return s["active"]["organize"] == false && s["active"]["page"] == 2; }},
      {"a field of the form being prepared opens its properties", "form.prepare", [&] { return on_page(70, 71); },
       [](const json& s) { return s["dialog"] == "FieldProps"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ok({"command", "id=" + c.command});
    const auto [x, y] = c.where();
    ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y), "count=2"});
    state_when(c.done, c.what.c_str());
    put_tool_down();
  }
  // The redaction mark covers the double-clicked word only.
  ok({"key", "key=Escape"});
  ok({"command", "id=file.save"});
  const auto out = run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
                                           {{"tool", "comment_list"}, {"args", {{"doc", 1}}}}}));
  ASSERT_EQ(out.size(), 2u);
  std::size_t marks = 0;
  for (const json& comment : out[1]["comments"]) {
    if (comment["type"] != "Redact") continue;
    ++marks;
    const json& r = comment["rect"];  // top-left origin
    EXPECT_LT(r[0].get<double>(), 22) << r.dump();
    EXPECT_GT(r[2].get<double>(), 60) << r.dump();
    EXPECT_LT(r[2].get<double>(), 90) << "more than the word: " << r.dump();
  }
  EXPECT_EQ(marks, 1u);
}

// With the Select tool a double click on a word selects it; one in the gap between two words
// selects no word, not the space and not a neighbour: the selection stays as the first click of
// the pair left it, cleared.
TEST_F(DoubleClicksWindow, ADoubleClickBetweenWordsSelectsNoWord) {
  // "Secret words": 18-point Helvetica from x = 20; "Secret" ends at 72, "words" starts at 77.
  const auto double_click = [&](double x) {
    const auto [sx, sy] = on_page(x, 156);
    ok({"click", "x=" + std::to_string(sx), "y=" + std::to_string(sy), "count=2"});
  };
  double_click(95);
  const json word = state_when([](const json& s) { return s["active"]["selection"].is_object(); },
                               "the double click on a word selected nothing");
  EXPECT_EQ(word["active"]["selection"]["text"], "words");
  double_click(74.5);
  // The double click arrives over a few frames; the selection must not come back.
  const json gap = state_when([](const json& s) { return s["active"]["selection"].is_null(); },
                              "the first click of the pair did not clear the selection");
  for (int frame = 0; frame < 5; ++frame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ok({"state"})["active"]["selection"], nullptr) << "frame " << frame;
  }
  EXPECT_EQ(gap["documents"][0]["dirty"], false);
}

}  // namespace
}  // namespace quirelet::gui
