// Form fields laid out on the page of the real window: a field tool adds a field where the user
// clicks or drags, a drag moves the selected widget (any widget of a field, not only its first)
// and its corner resizes it, and undo takes every change back; the saved file holds exactly
// the rectangles the pointer made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "page_view_window.hpp"
#include "quirelet/engine/page_image_encoding.hpp"
#include "quirelet/ui/theme/palette.hpp"
#include "real_input.hpp"
#include "xfa_form.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::PageViewWindow;
using view_testing::rect_of;
namespace fs = std::filesystem;

constexpr double kPageWidth = 400;
constexpr double kPageHeight = 300;

std::string blank_page() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R >>");
  pdf.add_stream("", "0.9 g 10 10 380 280 re f\n");
  return pdf.build("/Root 1 0 R");
}

// The same page with a radio group "Pick" of two 20 point buttons, at (60, 200) and (150, 200).
std::string radio_pair() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Annots [6 0 R 7 0 R] >>");
  pdf.add_stream("", "0.9 g 10 10 380 280 re f\n");
  pdf.add("<< /FT /Btn /Ff 49152 /T (Pick) /Kids [6 0 R 7 0 R] >>");
  pdf.add(
      "<< /Parent 5 0 R /Type /Annot /Subtype /Widget /Rect [60 200 80 220] /P 3 0 R /AS /Off "
      "/AP << /N << /A 8 0 R /Off 8 0 R >> >> >>");
  pdf.add(
      "<< /Parent 5 0 R /Type /Annot /Subtype /Widget /Rect [150 200 170 220] /P 3 0 R /AS /Off "
      "/AP << /N << /B 8 0 R /Off 8 0 R >> >> >>");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "");
  return pdf.build("/Root 1 0 R");
}

// The same page with a date field "When" (mm/dd/yyyy) holding 03/14/2024 (or `value`) at (60, 200).
std::string date_field(const std::string& value = "03/14/2024") {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Annots [5 0 R] >>");
  pdf.add_stream("", "0.9 g 10 10 380 280 re f\n");
  pdf.add("<< /FT /Tx /T (When) /V (" + value +
          ") /Type /Annot /Subtype /Widget /Rect [60 200 180 222] /P 3 0 R "
          "/DA (/Helv 12 Tf 0 g) /AA << /F << /S /JavaScript /JS (AFDate_FormatEx('mm/dd/yyyy');) >> "
          "/K << /S /JavaScript /JS (AFDate_KeystrokeEx('mm/dd/yyyy');) >> >> >>");
  return pdf.build("/Root 1 0 R");
}

// Two pages; a text field "Name" on the first at (60, 200).
std::string text_field_on_two_pages() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Annots [5 0 R] >>");
  pdf.add_stream("", "0.9 g 10 10 380 280 re f\n");
  pdf.add(
      "<< /FT /Tx /T (Name) /Type /Annot /Subtype /Widget /Rect [60 200 180 222] /P 3 0 R "
      "/DA (/Helv 12 Tf 0 g) >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R >>");
  return pdf.build("/Root 1 0 R");
}

// One text field "Both" with two widgets on the page, at (60, 200) and (60, 150).
std::string one_field_two_widgets() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Annots [6 0 R 7 0 R] >>");
  pdf.add_stream("", "0.9 g 10 10 380 280 re f\n");
  pdf.add("<< /FT /Tx /T (Both) /Kids [6 0 R 7 0 R] /DA (/Helv 12 Tf 0 g) >>");
  pdf.add("<< /Parent 5 0 R /Type /Annot /Subtype /Widget /Rect [60 200 180 222] /P 3 0 R >>");
  pdf.add("<< /Parent 5 0 R /Type /Annot /Subtype /Widget /Rect [60 150 180 172] /P 3 0 R >>");
  return pdf.build("/Root 1 0 R");
}

// Three text fields of three sizes, apart on both axes: A 40 x 20, B 60 x 40, C 20 x 10.
std::string three_text_fields() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 7 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Annots [5 0 R 6 0 R 7 0 R] >>");
  pdf.add_stream("", "0.9 g 10 10 380 280 re f\n");
  pdf.add("<< /FT /Tx /T (A) /Type /Annot /Subtype /Widget /Rect [60 200 100 220] /P 3 0 R /DA (/Helv 12 Tf 0 g) >>");
  pdf.add("<< /FT /Tx /T (B) /Type /Annot /Subtype /Widget /Rect [150 150 210 190] /P 3 0 R /DA (/Helv 12 Tf 0 g) >>");
  pdf.add("<< /FT /Tx /T (C) /Type /Annot /Subtype /Widget /Rect [300 100 320 110] /P 3 0 R /DA (/Helv 12 Tf 0 g) >>");
  return pdf.build("/Root 1 0 R");
}

// A text field "Name" at (60, 200) and a push button "Go" at (60, 120) whose JavaScript fills it.
std::string scripted_button() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Annots [5 0 R 6 0 R] >>");
  pdf.add_stream("", "0.9 g 10 10 380 280 re f\n");
  pdf.add(
      "<< /FT /Tx /T (Name) /Type /Annot /Subtype /Widget /Rect [60 200 180 222] /P 3 0 R "
      "/DA (/Helv 12 Tf 0 g) >>");
  pdf.add(
      "<< /FT /Btn /Ff 65536 /T (Go) /Type /Annot /Subtype /Widget /Rect [60 120 140 142] /P 3 0 R "
      "/A << /S /JavaScript /JS (getField\\('Name'\\).value = 'pressed';) >> >>");
  return pdf.build("/Root 1 0 R");
}

// Four pages; page 1 holds a button "Next" and page 3 a button "Back", both at (60, 120) to
// (140, 142), that ask for the next and the previous page by name.
std::string page_turning_buttons() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [7 0 R 8 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Annots [7 0 R] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Annots [8 0 R] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] >>");
  pdf.add(
      "<< /FT /Btn /Ff 65536 /T (Next) /Type /Annot /Subtype /Widget /Rect [60 120 140 142] /P 3 0 R "
      "/A << /S /Named /N /NextPage >> >>");
  pdf.add(
      "<< /FT /Btn /Ff 65536 /T (Back) /Type /Annot /Subtype /Widget /Rect [60 120 140 142] /P 5 0 R "
      "/A << /S /Named /N /PrevPage >> >>");
  return pdf.build("/Root 1 0 R");
}

// An XFA form on the same page size: a text field "a" holding 1 and, below it at (20, 240) to
// (100, 260), a button "go" whose XFA click script fills it. The laid-out button has no PDF action.
std::string xfa_scripted_button() {
  return testing_pages::xfa_form_pdf(
      "<field name=\"a\" w=\"200pt\" h=\"20pt\"><ui><textEdit/></ui></field><field name=\"go\" w=\"80pt\" "
      "h=\"20pt\"><ui><button/></ui><event activity=\"click\"><script contentType=\"application/x-javascript\">"
      "a.rawValue = \"pressed\";</script></event></field>",
      "<form1><a>1</a></form1>");
}

// A push button that asks for the picture to show on it.
std::string icon_button() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Annots [4 0 R] >>");
  pdf.add(
      "<< /FT /Btn /Ff 65536 /T (Logo) /Type /Annot /Subtype /Widget /Rect [60 120 140 160] /P 3 0 R "
      "/A << /S /JavaScript /JS (event.target.buttonImportIcon\\(\\);) >> >>");
  return pdf.build("/Root 1 0 R");
}

// The same page with a list box "Fruit" that takes several values, two of its options sharing
// the export value b, which the field holds twice, and a drop-down "Size" holding y.
std::string choice_fields() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Annots [5 0 R 6 0 R] >>");
  pdf.add_stream("", "0.9 g 10 10 380 280 re f\n");
  pdf.add(
      "<< /FT /Ch /Ff 2097152 /T (Fruit) /Opt [[(a) (Apple)] [(b) (Banana)] [(b) (Blueberry)] [(c) (Cherry)]] "
      "/V [(b) (b)] /Type /Annot /Subtype /Widget /Rect [60 120 180 200] /P 3 0 R /DA (/Helv 10 Tf 0 g) >>");
  pdf.add(
      "<< /FT /Ch /Ff 131072 /T (Size) /Opt [(x) (y)] /V (y) /Type /Annot /Subtype /Widget "
      "/Rect [220 180 340 200] /P 3 0 R /DA (/Helv 10 Tf 0 g) >>");
  return pdf.build("/Root 1 0 R");
}

// The same page with a list box "Long" of forty options (o1 "Option 1" … o40 "Option 40") that
// takes several values, and a drop-down "Short" of the same options holding o2.
std::string long_choice_lists() {
  std::string options;
  for (int i = 1; i <= 40; ++i) options += "[(o" + std::to_string(i) + ") (Option " + std::to_string(i) + ")] ";
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Annots [5 0 R 6 0 R] >>");
  pdf.add_stream("", "0.9 g 10 10 380 280 re f\n");
  pdf.add("<< /FT /Ch /Ff 2097152 /T (Long) /Opt [" + options +
          "] /Type /Annot /Subtype /Widget /Rect [60 240 180 280] /P 3 0 R /DA (/Helv 10 Tf 0 g) >>");
  pdf.add("<< /FT /Ch /Ff 131072 /T (Short) /Opt [" + options +
          "] /V (o2) /Type /Annot /Subtype /Widget /Rect [220 260 340 280] /P 3 0 R /DA (/Helv 10 Tf 0 g) >>");
  return pdf.build("/Root 1 0 R");
}

// A page without fields whose text asks for a name on an underscore run.
std::string name_to_fill_in() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>");
  pdf.add_stream("", "BT /F1 12 Tf 40 200 Td (Name:) Tj 50 0 Td (______________) Tj ET\n");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return pdf.build("/Root 1 0 R");
}

// A page with the text fields "First" and "Second", in that tab order.
std::string two_text_fields() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Annots [5 0 R 6 0 R] >>");
  pdf.add_stream("", "0.9 g 10 10 380 280 re f\n");
  pdf.add(
      "<< /FT /Tx /T (First) /Type /Annot /Subtype /Widget /Rect [60 200 180 222] /P 3 0 R "
      "/DA (/Helv 12 Tf 0 g) >>");
  pdf.add(
      "<< /FT /Tx /T (Second) /Type /Annot /Subtype /Widget /Rect [60 150 180 172] /P 3 0 R "
      "/DA (/Helv 12 Tf 0 g) >>");
  return pdf.build("/Root 1 0 R");
}

// Text fields "First" (40, at 60, 200) and "Second" (2, at 60, 150), and "Total" at (60, 100),
// which the form calculates as their sum and which holds 42.
std::string two_fields_and_their_total() {
  testing::PdfBuilder pdf;
  pdf.add(
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 7 0 R] /CO [7 0 R] "
      "/DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Annots [5 0 R 6 0 R 7 0 R] >>");
  pdf.add_stream("", "0.9 g 10 10 380 280 re f\n");
  pdf.add(
      "<< /FT /Tx /T (First) /V (40) /Type /Annot /Subtype /Widget /Rect [60 200 180 222] /P 3 0 R "
      "/DA (/Helv 12 Tf 0 g) >>");
  pdf.add(
      "<< /FT /Tx /T (Second) /V (2) /Type /Annot /Subtype /Widget /Rect [60 150 180 172] /P 3 0 R "
      "/DA (/Helv 12 Tf 0 g) >>");
  pdf.add(
      "<< /FT /Tx /T (Total) /V (42) /Type /Annot /Subtype /Widget /Rect [60 100 180 122] /P 3 0 R "
      "/DA (/Helv 12 Tf 0 g) /AA << /C << /S /JavaScript "
      "/JS (AFSimple_Calculate\\(\"SUM\", new Array\\(\"First\", \"Second\"\\)\\);) >> >> >>");
  return pdf.build("/Root 1 0 R");
}

// A single-line text field "Line" holding "abc" at (60, 200) and a multi-line one "Notes"
// holding "été café" at (60, 100), 60 points high.
std::string line_and_notes_fields() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Annots [5 0 R 6 0 R] >>");
  pdf.add_stream("", "0.9 g 10 10 380 280 re f\n");
  pdf.add(
      "<< /FT /Tx /T (Line) /V (abc) /Type /Annot /Subtype /Widget /Rect [60 200 180 222] /P 3 0 R "
      "/DA (/Helv 12 Tf 0 g) >>");
  pdf.add(
      "<< /FT /Tx /Ff 4096 /T (Notes) /V (\351t\351 caf\351) /Type /Annot /Subtype /Widget "
      "/Rect [60 100 240 160] /P 3 0 R /DA (/Helv 12 Tf 0 g) >>");
  return pdf.build("/Root 1 0 R");
}

class FormLayoutWindow : public PageViewWindow {
 protected:
  // The window on `pdf` at 100 %, in form preparation, with the page where it settles.
  void prepare_at_full_size(const std::string& pdf) {
    start(pdf);
    if (HasFatalFailure() || IsSkipped()) return;
    ok({"set", "key=zoom", "value=100"});
    const json state = settled([](const json& s) { return s["zoom_percent"] == 100 && rect_of(s, 1).is_array(); });
    page_ = rect_of(state, 1);
    ASSERT_TRUE(page_.is_array()) << state.dump();
    ok({"command", "id=form.prepare"});
    follow_page();
  }
  // The screen point of a PDF point of the page.
  std::vector<std::string> at(double x, double y) const {
    const auto [sx, sy] = screen(x, y);
    return {"x=" + std::to_string(sx), "y=" + std::to_string(sy)};
  }
  std::string point(double x, double y) const {
    const auto [sx, sy] = screen(x, y);
    return "[" + std::to_string(sx) + "," + std::to_string(sy) + "]";
  }
  std::pair<double, double> screen(double x, double y) const {
    return {page_[0].get<double>() + x * scale(), page_[1].get<double>() + (kPageHeight - y) * scale()};
  }
  double scale() const { return (page_[2].get<double>() - page_[0].get<double>()) / kPageWidth; }

  // The centre of the first widget with this label, once it is shown.
  std::optional<std::pair<double, double>> centre_of(const std::string& label) {
    for (int i = 0; i < 100; ++i) {
      const json widgets = ok({"inspect", "query=" + label})["widgets"];
      for (const json& w : widgets) {
        if (w.value("label", "") != label || !w["rect"].is_array()) continue;
        const json& r = w["rect"];
        return std::pair{(r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }
  // The window on the date field holding `value`, and a person's click on the field that opens
  // its calendar at `month`; `person` is that person's pointer.
  void open_date_picker_by_pointer(const std::string& value, const std::string& month,
                                   std::optional<RealInput>& person) {
    start(date_field(value));
    if (HasFatalFailure() || IsSkipped()) return;
    page_ = rect_of(settled([](const json& s) { return rect_of(s, 1).is_array(); }), 1);
    auto opened = RealInput::open(server_->display());
    ASSERT_TRUE(opened.has_value()) << opened.error();
    person.emplace(std::move(*opened));
    const auto [fx, fy] = screen(100, 211);
    ASSERT_TRUE(person->click(fx, fy).has_value());
    ASSERT_TRUE(centre_of(month)) << "the calendar did not open at the field's month";
  }

  // How many of `labels` the window shows as rows of `role`, once that count is `wanted` (or the
  // count it settles at).
  std::size_t shown_rows(const char* role, const std::vector<std::string>& labels, std::size_t wanted) {
    std::size_t count = 0;
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      count = 0;
      const json all = ok({"inspect", std::string("role=") + role})["widgets"];
      for (const json& w : all) {
        if (w.contains("rect") && std::ranges::find(labels, w.value("label", "")) != labels.end()) ++count;
      }
      if (count == wanted) break;
    }
    return count;
  }
  // The two choice fields of `choice_fields()`: where to click each on the page, and the rows its
  // open list shows.
  struct ChoiceList {
    const char* field;
    double x;
    double y;
    const char* role;
    std::vector<std::string> options;
  };
  inline static const ChoiceList kChoiceLists[] = {
      {"Size", 280, 190, "Button", {"x", "y"}},
      {"Fruit", 120, 160, "CheckBox", {"Apple", "Banana", "Blueberry", "Cherry"}}};

  void drag(const std::string& from, const std::string& to) { ok({"drag", "from=" + from, "to=" + to, "steps=6"}); }

  // A right-click at `spot`, then the page menu's `entry`, under `submenu` when one is given.
  void page_menu_step(const std::vector<std::string>& spot, const char* submenu, const char* entry) {
    ok({"click", spot[0], spot[1], "button=right"});
    if (submenu != nullptr) ok({"click", std::string("label=") + submenu});
    ok({"click", std::string("label=") + entry});
  }

  // Saves in the window and gives the saved file's field values by field name.
  std::map<std::string, json> saved_values() {
    ok({"command", "id=file.save"});
    return file_values();
  }
  // The field values of the file on disk by field name, as the engine reads them.
  std::map<std::string, json> file_values() {
    const auto out = run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
                                             {{"tool", "form_fields"}, {"args", {{"doc", 1}}}}}));
    std::map<std::string, json> values;
    if (out.size() != 2) {
      ADD_FAILURE() << "the script gave " << out.size() << " answers";
      return values;
    }
    for (const json& f : out[1]["fields"]) values[f["name"].get<std::string>()] = f["value"];
    return values;
  }

  // Saves in the window and lists the saved file's fields by type: type → rect in PDF user space.
  std::map<std::string, std::array<double, 4>> saved_fields() {
    ok({"command", "id=file.save"});
    const auto out = run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
                                             {{"tool", "form_fields"}, {"args", {{"doc", 1}}}}}));
    std::map<std::string, std::array<double, 4>> fields;
    if (out.size() < 2) {
      ADD_FAILURE() << "no field list";
      return fields;
    }
    for (const json& f : out[1]["fields"]) {
      const json& r = f["rect"];  // top-left origin
      fields[f["type"].get<std::string>()] = {r[0].get<double>(), kPageHeight - r[3].get<double>(), r[2].get<double>(),
                                              kPageHeight - r[1].get<double>()};
    }
    return fields;
  }

  // Pointer positions land on whole pixels (0.75 points at 100 %) at both ends of a drag.
  static void expect_rect(const std::array<double, 4>& got, const std::array<double, 4>& want, const char* what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1.6) << what << " coordinate " << i;
  }

  // Every widget's /Rect in the file, as qpdf reads it, by object number.
  std::map<int, std::array<double, 4>> widget_rects(const fs::path& path) {
    const auto run = testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=qpdf", path.string()});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::map<int, std::array<double, 4>> rects;
    json doc = json::parse(run.output, nullptr, false);
    if (!doc.is_object() || !doc.contains("qpdf")) return rects;
    for (auto& [key, object] : doc["qpdf"][1].items()) {
      if (!object.is_object() || !object.contains("value")) continue;  // streams, the trailer
      const json& value = object["value"];
      if (!value.is_object() || value.value("/Subtype", "") != "/Widget") continue;
      const json& r = value["/Rect"];
      rects[std::stoi(key.substr(4))] = {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(),
                                         r[3].get<double>()};
    }
    return rects;
  }

  // Where the page is once the field list that form preparation opens stands beside it: the page
  // moves on a later frame, and is where two looks agree.
  void follow_page() {
    json last;
    for (int i = 0; i < 40; ++i) {
      page_ = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100 && rect_of(s, 1).is_array(); }), 1);
      if (page_ == last) break;
      last = page_;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(page_.is_array());
  }

  // Runs a command from the command palette, found by its id, with the keys a user presses.
  void from_palette(const std::string& id) {
    ok({"key", "key=K", "modifiers=[\"ctrl\"]"});
    ASSERT_EQ(ok({"state"})["palette_open"], true);
    ok({"type", "text=" + id});
    ok({"key", "key=Enter"});
  }

  // The fields the detector finds in the file, as the command-line tool reports them.
  std::size_t detectable_fields(const fs::path& path) {
    const auto out =
        run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", path.string()}}}},
                                {{"tool", "form_detect_fields"}, {"args", {{"doc", 1}, {"add", false}}}}}));
    return out.size() == 2 ? out[1]["fields"].size() : 0;
  }

  json page_;
};

TEST_F(FormLayoutWindow, FieldsAddedMovedAndResizedHaveTheDraggedRectanglesAndUndoTakesThemBack) {
  start(blank_page());
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"set", "key=zoom", "value=100"});
  const json state = settled([](const json& s) { return s["zoom_percent"] == 100 && rect_of(s, 1).is_array(); });
  page_ = rect_of(state, 1);
  ASSERT_TRUE(page_.is_array()) << state.dump();

  // A click with the text field tool: a 144 × 22 field whose top-left corner is the click.
  ok({"command", "id=form.add.text"});
  EXPECT_EQ(view()["tool"], "form.add.text");
  EXPECT_EQ(view()["form"]["preparing"], true);
  auto words = at(50, 250);
  ok({"click", words[0], words[1]});
  // The tool goes back to Select once the field is there.
  EXPECT_EQ(view()["tool"], "select");
  // The document has a field now: its banner stands over the pages, which moved down under it.
  const json with_banner = settled([](const json& s) { return !s["banner"].is_null() && rect_of(s, 1).is_array(); });
  EXPECT_EQ(with_banner["banner"], "This document contains 1 interactive form fields.");
  EXPECT_GT(rect_of(with_banner, 1)[1].get<double>(), page_[1].get<double>());
  page_ = rect_of(with_banner, 1);
  // A drag with the check box tool spans the box; one too small falls back to the default size.
  ok({"command", "id=form.add.checkbox"});
  drag(point(250, 250), point(290, 210));
  ok({"command", "id=form.add.list"});
  drag(point(40, 120), point(120, 118));
  auto fields = saved_fields();
  ASSERT_EQ(fields.size(), 3u);
  expect_rect(fields["text"], {50, 228, 194, 250}, "added text field");
  expect_rect(fields["checkbox"], {250, 210, 290, 250}, "dragged check box");
  expect_rect(fields["list"], {40, 66, 184, 120}, "list box of the default size");
  const auto added_text = fields["text"];

  // Still preparing the form: a drag on the text field moves it, its bottom-right handle resizes it.
  drag(point(100, 240), point(130, 220));
  EXPECT_FALSE(view()["form"]["primary"].is_null());
  fields = saved_fields();
  expect_rect(fields["text"], {80, 208, 224, 230}, "moved text field");
  drag(point(224, 208), point(244, 198));
  fields = saved_fields();
  expect_rect(fields["text"], {80, 198, 244, 230}, "resized text field");
  // The bottom-left handle moves the left and bottom edges only.
  drag(point(80, 198), point(60, 190));
  fields = saved_fields();
  expect_rect(fields["text"], {60, 190, 244, 230}, "resized from the bottom-left");
  screenshot("form-layout.png");

  // Undo takes the resizes and the move back, one step each.
  for (int i = 0; i < 3; ++i) ok({"command", "id=edit.undo"});
  fields = saved_fields();
  expect_rect(fields["text"], added_text, "after undo");
  expect_rect(fields["checkbox"], {250, 210, 290, 250}, "check box after undo");

  // Leaving form preparation: the widgets are no longer outlined and clicks fill again.
  ok({"click", "label=Preview"});
  EXPECT_EQ(view()["form"]["preparing"], false);
}

// A drag across the words selects them with the Select tool, but not while the fields are laid out.
// A laid-out field's 1-point outline lies inside its box; the chosen field's 2-point outline lies
// outside the box grown by 1 point. Both fields' left edges fall on the pixel grid at 100 %.
TEST_F(FormLayoutWindow, FieldOutlinesLieInsideTheBoxAndTheChosenOnesOutsideIt) {
  prepare_at_full_size(two_text_fields());
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"click", at(120, 211)[0], at(120, 211)[1]});
  ASSERT_EQ(view()["form"]["primary"], json({{"field", "First"}, {"widget", 0}})) << view()["form"].dump();
  const ui::testing::Picture shot = screenshot("field-outlines.png");
  const double edge = screen(60, 0).first;
  ASSERT_NEAR(edge, std::round(edge), 0.01) << "the fields' left edge is off the pixel grid";
  const int e = static_cast<int>(std::round(edge));
  const auto pixel = [&](int x, double y) { return shot.at(x, static_cast<int>(screen(0, y).second)); };

  // "Second": the grey stroke fills the first column inside the edge; the next is only tinted.
  EXPECT_LT(int(pixel(e, 161)[0]), 115) << "the outline's column";
  EXPECT_GT(int(pixel(e + 1, 161)[0]), 155) << "the field's tint only";

  // "First": the middle of the blue ink outside the edge lies 2 points out.
  double sum = 0;
  double weighted = 0;
  for (int x = e - 6; x <= e - 1; ++x) {
    const auto c = pixel(x, 211);
    const double ink = std::max(0, int(c[2]) - int(c[0]));
    sum += ink;
    weighted += ink * (x + 0.5);
  }
  ASSERT_GT(sum, 0) << "no outline outside the chosen field";
  EXPECT_NEAR(weighted / sum, edge - 2, 0.2);
}

TEST_F(FormLayoutWindow, ADragAcrossTheTextSelectsNoneOfItWhileFieldsAreLaidOut) {
  start(name_to_fill_in());
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"set", "key=zoom", "value=100"});
  const json state = settled([](const json& s) { return s["zoom_percent"] == 100 && rect_of(s, 1).is_array(); });
  page_ = rect_of(state, 1);
  ASSERT_TRUE(page_.is_array()) << state.dump();
  drag(point(42, 204), point(160, 204));
  ASSERT_FALSE(view()["selection"].is_null()) << "the drag selected no text outside form preparation";
  ok({"click", at(200, 100)[0], at(200, 100)[1]});
  ASSERT_TRUE(view()["selection"].is_null());
  ok({"command", "id=form.prepare"});
  follow_page();
  ASSERT_EQ(view()["form"]["preparing"], true);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  drag(point(42, 204), point(160, 204));
  EXPECT_TRUE(view()["selection"].is_null()) << view().dump();
}

TEST_F(FormLayoutWindow, TheDatePickerOfADateFieldFillsItAsTheEngineFillsIt) {
  std::ofstream(scratch_.path() / "original.pdf", std::ios::binary) << date_field();
  start(date_field());
  if (HasFatalFailure() || IsSkipped()) return;
  const json state = settled([](const json& s) { return rect_of(s, 1).is_array(); });
  page_ = rect_of(state, 1);
  const auto words = at(100, 211);
  ok({"click", words[0], words[1]});
  // The calendar opens at the month of the field's date; the next month is one click away.
  const auto shows = [&](const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      if (ok({"inspect"}).dump().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  ASSERT_TRUE(shows("March 2024"));
  {
    // The calendar stands in a popup frame: left of its first button, where the bare page would
    // show white, lie the frame's margin and its outline.
    const ui::testing::Picture shot = screenshot("date-picker.png");
    const json first = ok({"inspect", "query=\u2039"})["widgets"];
    ASSERT_FALSE(first.empty());
    const json& r = first[0]["rect"];
    const int y = static_cast<int>((r[1].get<double>() + r[3].get<double>()) / 2);
    const int x0 = static_cast<int>(r[0].get<double>());
    int darkest = 3 * 255;
    for (int x = x0 - 12; x < x0 - 1; ++x) {
      const auto p = shot.at(x, y);
      darkest = std::min(darkest, int(p[0]) + int(p[1]) + int(p[2]));
    }
    EXPECT_LT(darkest, 3 * 235) << "no frame around the calendar";
  }
  // The hover text of the first widget labelled `label`.
  const auto tip_of = [&](const std::string& label) {
    const json found = ok({"inspect", "query=" + label})["widgets"];
    if (found.empty()) return std::string("no widget ") + label;
    const json& cell = found[0]["rect"];
    const double cx = (cell[0].get<double>() + cell[2].get<double>()) / 2;
    const double cy = (cell[1].get<double>() + cell[3].get<double>()) / 2;
    ok({"move", "x=" + std::to_string(cx), "y=" + std::to_string(cy)});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ok({"move", "x=" + std::to_string(cx + 1), "y=" + std::to_string(cy)});
    std::string hover;
    for (int i = 0; i < 60 && hover.empty(); ++i) {
      const json widgets = ok({"inspect"})["widgets"];
      for (const json& w : widgets) {
        if (w.value("role", "") == "Tooltip") hover = w.value("label", "");
      }
      if (hover.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return hover;
  };
  // "‹" and "›" step through the months and say so under the pointer.
  EXPECT_EQ(tip_of("\u203a"), "Next month");
  ok({"click", "label=\u203a"});
  ASSERT_TRUE(shows("April 2024"));
  EXPECT_EQ(tip_of("\u2039"), "Previous month");
  ok({"click", "label=\u2039"});
  ASSERT_TRUE(shows("March 2024"));
  ok({"click", "label=\u203a"});
  ASSERT_TRUE(shows("April 2024"));
  // The month and year are one translated template: Japanese puts the year first.
  ok({"set", "key=language", "value=ja"});
  EXPECT_TRUE(shows("2024 \u5e74 4 \u6708"));
  ok({"set", "key=language", "value=en"});
  ASSERT_TRUE(shows("April 2024"));
  // April 2024 begins on a Monday: day 1 stands one column right of Sunday the 7th.
  const auto left_of = [&](const std::string& label) {
    const json found = ok({"inspect", "query=" + label})["widgets"];
    return found.empty() ? -1000.0 : found[0]["rect"][0].get<double>();
  };
  const double sunday = left_of("7 April 2024");
  const double monday = left_of("1 April 2024");
  EXPECT_GT(monday, sunday);
  EXPECT_NEAR(monday - sunday, left_of("2 April 2024") - monday, 1);
  // A day under the pointer names its whole date.
  EXPECT_EQ(tip_of("20 April 2024"), "April 20, 2024");
  ok({"click", "label=20 April 2024"});
  ok({"command", "id=file.save"});
  const auto value_in = [&](const fs::path& path) {
    const auto out = run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", path.string()}}}},
                                             {{"tool", "form_fields"}, {"args", {{"doc", 1}}}}}));
    return out.size() == 2 ? out[1]["fields"] : json();
  };
  const json window = value_in(file());
  ASSERT_EQ(window.size(), 1u);
  EXPECT_EQ(window[0]["value"], "04/20/2024");
  const auto filled = run_script(json::array(
      {{{"tool", "doc_open"}, {"args", {{"path", (scratch_.path() / "original.pdf").string()}}}},
       {{"tool", "form_fill"}, {"args", {{"doc", 1}, {"values", {{"When", "04/20/2024"}}}}}},
       {{"tool", "doc_save"}, {"args", {{"doc", 1}, {"path", (scratch_.path() / "engine.pdf").string()}}}}}));
  ASSERT_EQ(filled.size(), 3u);
  EXPECT_EQ(window, value_in(scratch_.path() / "engine.pdf"));
}

// A person's pointer on the calendar: the button stays pressed over several frames, and the
// editor must take the press for the calendar's, not for a click elsewhere that ends the entry.
TEST_F(FormLayoutWindow, TheDatePickerStepsMonthsAndPicksADayUnderARealPointer) {
  std::optional<RealInput> person;
  open_date_picker_by_pointer("03/14/2024", "March 2024", person);
  if (HasFatalFailure() || IsSkipped()) return;
  struct Step {
    const char* arrow;
    const char* shows;
  };
  for (const Step& step : {Step{"\u203a", "April 2024"}, {"\u203a", "May 2024"}, {"\u2039", "April 2024"}}) {
    SCOPED_TRACE(step.shows);
    const auto arrow = centre_of(step.arrow);
    ASSERT_TRUE(arrow);
    ASSERT_TRUE(person->press(arrow->first, arrow->second).has_value());
    ASSERT_TRUE(person->let_go().has_value());
    EXPECT_TRUE(centre_of(step.shows)) << "the month did not step";
    const json editing = view()["form"]["editing"];
    EXPECT_TRUE(editing.is_object() && editing["field"] == "When") << "the press closed the editor";
  }
  const auto day = centre_of("20 April 2024");
  ASSERT_TRUE(day);
  ASSERT_TRUE(person->click(day->first, day->second).has_value());
  state_when([](const json& s) { return s["documents"][0]["dirty"] == true; }, "the picked day was never written");
  EXPECT_EQ(saved_values()["When"], "04/20/2024");
}

// A date in the last 32-bit year opens the calendar at its December, which still has its 31 days,
// and "›" leaves it there rather than stepping past the last year there is.
TEST_F(FormLayoutWindow, TheDatePickerStopsAtTheLastMonthOfTheYearsItCanShow) {
  std::optional<RealInput> person;
  open_date_picker_by_pointer("12/15/2147483647", "December 2147483647", person);
  if (HasFatalFailure() || IsSkipped()) return;
  const auto next = centre_of("\u203a");
  ASSERT_TRUE(next);
  ASSERT_TRUE(person->press(next->first, next->second).has_value());
  ASSERT_TRUE(person->let_go().has_value());
  EXPECT_TRUE(centre_of("31 December 2147483647")) << "the last December lost its days";
  EXPECT_TRUE(centre_of("December 2147483647")) << "the arrow stepped past the last year";
  const json editing = view()["form"]["editing"];
  EXPECT_TRUE(editing.is_object() && editing["field"] == "When") << "the window no longer edits the field";
}

// A list box that takes several values ticks its options by export value: options sharing one
// tick together, and unticking drops every copy of the value. A drop-down shows its value's
// option chosen, and picking that option again keeps the value.
TEST_F(FormLayoutWindow, ChoiceListsTickByExportValueAndMarkTheCurrentOption) {
  start(choice_fields());
  if (HasFatalFailure() || IsSkipped()) return;
  page_ = rect_of(settled([](const json& s) { return rect_of(s, 1).is_array(); }), 1);
  // The rows of that role and those labels, once the popup shows them all.
  const auto rows = [&](const char* role, const std::vector<std::string>& labels) {
    std::map<std::string, json> found;
    for (int i = 0; i < 100 && found.size() < labels.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      found.clear();
      const json shown = ok({"inspect", std::string("role=") + role});
      for (const json& w : shown["widgets"]) {
        const std::string label = w.value("label", "");
        if (w.contains("rect") && std::ranges::find(labels, label) != labels.end()) found[label] = w;
      }
    }
    return found;
  };
  const auto press_row = [&](const json& w) {
    const json& r = w["rect"];
    ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
        "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2)});
  };
  const std::vector<std::string> fruits = {"Apple", "Banana", "Blueberry", "Cherry"};
  const auto ticks = [&] {
    std::map<std::string, std::string> out;
    for (const auto& [label, w] : rows("CheckBox", fruits)) out[label] = w.value("toggled", "");
    return out;
  };
  // The drop-down marks the option of its value; picking it again keeps that value.
  const auto size_click = at(280, 190);
  ok({"click", size_click[0], size_click[1]});
  const auto options = rows("Button", {"x", "y"});
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options.at("y").value("selected", false), true);
  EXPECT_EQ(options.at("x").value("selected", false), false);
  press_row(options.at("y"));

  const auto field_click = at(120, 160);
  ok({"click", field_click[0], field_click[1]});
  using Ticks = std::map<std::string, std::string>;
  EXPECT_EQ(ticks(), (Ticks{{"Apple", "false"}, {"Banana", "true"}, {"Blueberry", "true"}, {"Cherry", "false"}}));
  press_row(rows("CheckBox", fruits).at("Blueberry"));
  EXPECT_EQ(ticks(), (Ticks{{"Apple", "false"}, {"Banana", "false"}, {"Blueberry", "false"}, {"Cherry", "false"}}));
  press_row(rows("CheckBox", fruits).at("Cherry"));
  ok({"click", "label=Done"});

  const std::map<std::string, json> values = saved_values();
  EXPECT_EQ(values.at("Fruit"), json::array({"c"}));
  EXPECT_EQ(values.at("Size"), "y");
}

// However many options a choice field has, only they scroll: "Done" of a list box that takes
// several choices stays in view under them, and its last option is ticked after scrolling to it.
// A drop-down has no "Done": its rows pick, and a click beside it closes it with its value kept.
TEST_F(FormLayoutWindow, ALongChoiceListScrollsWhileItsDoneButtonStaysInView) {
  start(long_choice_lists());
  if (HasFatalFailure() || IsSkipped()) return;
  page_ = rect_of(settled([](const json& s) { return rect_of(s, 1).is_array(); }), 1);
  // The widget of that role and label once the popup shows it, or null.
  const auto widget = [&](const std::string& role, const std::string& label) {
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const json shown = ok({"inspect", "role=" + role});
      for (const json& w : shown["widgets"]) {
        if (w.value("label", "") == label && w.contains("rect")) return w;
      }
    }
    return json();
  };
  const auto shows = [&](const std::string& role, const std::string& label) {
    const json shown = ok({"inspect", "role=" + role});
    return std::ranges::any_of(shown["widgets"], [&](const json& w) { return w.value("label", "") == label; });
  };
  const auto centre = [](const json& w, int axis) {
    return std::to_string((w["rect"][axis].get<double>() + w["rect"][axis + 2].get<double>()) / 2);
  };
  struct Case {
    const char* field;
    double x;
    double y;
    const char* role;
    bool several;
    json saved;
  };
  const Case cases[] = {{"Long", 120, 260, "CheckBox", true, json::array({"o40"})},
                        {"Short", 280, 270, "Button", false, "o2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const auto spot = at(c.x, c.y);
    ok({"click", spot[0], spot[1]});
    const json first = widget(c.role, "Option 1");
    ASSERT_TRUE(first.is_object()) << "the list never opened";
    if (c.several) {
      const json done = widget("Button", "Done");
      ASSERT_TRUE(done.is_object()) << "no Done under the list box";
      // The popup is at most 320 points tall, so "Done" is within that of the first row.
      EXPECT_LT(done["rect"][3].get<double>() - first["rect"][1].get<double>(), 320);
      auto person = RealInput::open(server_->display());
      ASSERT_TRUE(person.has_value()) << person.error();
      // Thirty notches go well past the list's end, which stops the scroll there.
      ASSERT_TRUE(person
                      ->wheel((first["rect"][0].get<double>() + first["rect"][2].get<double>()) / 2,
                              (first["rect"][1].get<double>() + first["rect"][3].get<double>()) / 2, 30)
                      .has_value());
      json last;
      for (int i = 0; i < 100; ++i) {
        last = widget(c.role, "Option 40");
        if (last.is_object() && last["rect"][3].get<double>() <= done["rect"][1].get<double>()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      ASSERT_TRUE(last.is_object());
      ASSERT_LE(last["rect"][3].get<double>(), done["rect"][1].get<double>()) << "the list never scrolled";
      ok({"click", "x=" + centre(last, 0), "y=" + centre(last, 1)});
      ok({"click", "x=" + centre(done, 0), "y=" + centre(done, 1)});
    } else {
      EXPECT_FALSE(shows("Button", "Done")) << "a drop-down shows Done";
      // Left of the popup and below the field: on the page, on neither.
      const auto beside = at(30, 20);
      ok({"click", beside[0], beside[1]});
    }
    // The popup closes; the next field's click must not land on it.
    bool open = true;
    for (int i = 0; i < 100 && open; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      open = shows(c.role, "Option 1");
    }
    EXPECT_FALSE(open) << "the list stayed open";
  }
  const std::map<std::string, json> values = saved_values();
  for (const Case& c : cases) EXPECT_EQ(values.at(c.field), c.saved) << c.field;
}

// Escape closes a choice field's open list, a drop-down's and a list box's alike, and leaves the
// field's value as it was.
TEST_F(FormLayoutWindow, EscapeClosesAChoiceFieldsList) {
  start(choice_fields());
  if (HasFatalFailure() || IsSkipped()) return;
  page_ = rect_of(settled([](const json& s) { return rect_of(s, 1).is_array(); }), 1);
  for (const ChoiceList& c : kChoiceLists) {
    SCOPED_TRACE(c.field);
    const auto spot = at(c.x, c.y);
    ok({"click", spot[0], spot[1]});
    ASSERT_EQ(shown_rows(c.role, c.options, c.options.size()), c.options.size()) << "the list never opened";
    ok({"key", "key=Escape"});
    EXPECT_EQ(shown_rows(c.role, c.options, 0), 0u) << "Escape left the list open";
  }
  const std::map<std::string, json> values = saved_values();
  EXPECT_EQ(values.at("Size"), "y");
  EXPECT_EQ(values.at("Fruit"), json::array({"b", "b"}));
}

// Both choice fields' lists, opened by a person's click, lie over the page's grey as a menu
// does: on the menus' fill, inside their outline.
TEST_F(FormLayoutWindow, AChoiceFieldsListIsDrawnOnTheMenusFillInsideTheirOutline) {
  start(choice_fields());
  if (HasFatalFailure() || IsSkipped()) return;
  page_ = rect_of(settled([](const json& s) { return rect_of(s, 1).is_array(); }), 1);
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const ui::Palette palette = ui::light_palette();
  const auto near = [](std::array<std::uint8_t, 4> got, ui::Rgba wanted) {
    return std::abs(got[0] - wanted.r) <= 10 && std::abs(got[1] - wanted.g) <= 10 && std::abs(got[2] - wanted.b) <= 10;
  };
  for (const ChoiceList& c : kChoiceLists) {
    SCOPED_TRACE(c.field);
    const auto [fx, fy] = screen(c.x, c.y);
    ASSERT_TRUE(person->click(fx, fy).has_value());
    ASSERT_EQ(shown_rows(c.role, c.options, c.options.size()), c.options.size()) << "the list never opened";
    json list;
    const json shown = ok({"inspect", "query=field_choices"});
    for (const json& w : shown["widgets"])
      if (w.value("label", "") == "field_choices") list = w["rect"];
    ASSERT_TRUE(list.is_array()) << "the open list is not in the window's tree";
    const ui::testing::Picture shot = screenshot(std::string("choices-") + c.field + ".png");
    const int left = static_cast<int>(std::floor(list[0].get<double>()));
    const int top = static_cast<int>(std::floor(list[1].get<double>()));
    const int middle = static_cast<int>((list[1].get<double>() + list[3].get<double>()) / 2);
    const int centre = static_cast<int>((list[0].get<double>() + list[2].get<double>()) / 2);
    const auto edge = shot.at(left, middle);
    const auto inside = shot.at(centre, top + 3);
    EXPECT_TRUE(near(edge, palette.border)) << "outline " << int(edge[0]) << "," << int(edge[1]) << "," << int(edge[2]);
    EXPECT_TRUE(near(inside, palette.window))
        << "fill " << int(inside[0]) << "," << int(inside[1]) << "," << int(inside[2]);
    ok({"key", "key=Escape"});
    ASSERT_EQ(shown_rows(c.role, c.options, 0), 0u) << "Escape left the list open";
  }
}

// Choosing another tool while a choice field's list is open, here the link tool through its
// command, closes the list: the field is no longer being filled, and its value stays as it was.
TEST_F(FormLayoutWindow, ChoosingTheLinkToolClosesAChoiceFieldsOpenList) {
  start(choice_fields());
  if (HasFatalFailure() || IsSkipped()) return;
  page_ = rect_of(settled([](const json& s) { return rect_of(s, 1).is_array(); }), 1);
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  for (const ChoiceList& c : kChoiceLists) {
    SCOPED_TRACE(c.field);
    const auto [sx, sy] = screen(c.x, c.y);
    ASSERT_TRUE(person->click(sx, sy).has_value());
    ASSERT_EQ(shown_rows(c.role, c.options, c.options.size()), c.options.size()) << "the list never opened";
    ok({"command", "id=edit.link"});
    EXPECT_EQ(shown_rows(c.role, c.options, 0), 0u) << "the list stayed open over the link tool";
    state_when([](const json& s) { return s["active"]["form"]["editing"].is_null(); }, "the editor closes");
    // Back to the Select tool for the next field, as Escape over the page gives it.
    const auto [bx, by] = screen(320, 40);
    ASSERT_TRUE(person->hover(bx, by).has_value());
    ASSERT_TRUE(person->tap("Escape").has_value());
    state_when([](const json& s) { return s["quick_tool"] == "select"; }, "Escape never gave back the Select tool");
  }
  const std::map<std::string, json> values = saved_values();
  EXPECT_EQ(values.at("Size"), "y");
  EXPECT_EQ(values.at("Fruit"), json::array({"b", "b"}));
}

TEST_F(FormLayoutWindow, APressedButtonRunsItsJavaScriptAsOneStep) {
  start(scripted_button());
  if (HasFatalFailure() || IsSkipped()) return;
  const json state = settled([](const json& s) { return rect_of(s, 1).is_array(); });
  page_ = rect_of(state, 1);
  const auto words = at(100, 131);
  ok({"click", words[0], words[1]});
  ok({"command", "id=file.save"});
  const auto out = run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
                                           {{"tool", "form_fields"}, {"args", {{"doc", 1}}}}}));
  ASSERT_EQ(out.size(), 2u);
  std::string name_value;
  for (const json& f : out[1]["fields"])
    if (f["name"] == "Name" && f["value"].is_string()) name_value = f["value"].get<std::string>();
  EXPECT_EQ(name_value, "pressed");
}

// Side by side, the next page is the first page of the next pair, so a button that turns the
// page turns the whole pair, as the page buttons of the window do.
TEST_F(FormLayoutWindow, ButtonsThatTurnThePageTurnAWholePairInTheTwoPageView) {
  start(page_turning_buttons());
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"command", "id=view.layout.two_up"});
  json state = settled([](const json& s) { return s["layout"] == "TwoUp" && rect_of(s, 1).is_array(); });
  struct Press {
    int on_page;
    int then_page;
  };
  for (const Press press : {Press{1, 3}, Press{3, 1}}) {
    page_ = rect_of(state, press.on_page);
    ASSERT_TRUE(page_.is_array()) << state.dump();
    const auto spot = at(100, 131);
    ok({"click", spot[0], spot[1]});
    const int want = press.then_page;
    state = settled([want](const json& s) { return s["page"] == want && rect_of(s, want).is_array(); });
    EXPECT_EQ(state["page"], want) << "the button on page " << press.on_page;
    // The pair the button turned to stands in view side by side.
    ASSERT_TRUE(rect_of(state, want + 1).is_array()) << state.dump();
    EXPECT_EQ(rect_of(state, want)[1], rect_of(state, want + 1)[1]);
  }
}

TEST_F(FormLayoutWindow, APressedXfaButtonRunsItsClickScript) {
  start(xfa_scripted_button());
  if (HasFatalFailure() || IsSkipped()) return;
  const json state = settled([](const json& s) { return rect_of(s, 1).is_array(); });
  page_ = rect_of(state, 1);
  const auto words = at(60, 250);
  ok({"click", words[0], words[1]});
  ok({"command", "id=file.save"});
  const auto out = run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
                                           {{"tool", "form_fields"}, {"args", {{"doc", 1}}}}}));
  ASSERT_EQ(out.size(), 2u);
  std::string value;
  for (const json& f : out[1]["fields"])
    if (f["name"] == "a" && f["value"].is_string()) value = f["value"].get<std::string>();
  EXPECT_EQ(value, "pressed");
}

TEST_F(FormLayoutWindow, AButtonThatAsksForItsIconTakesThePictureChosenInTheFileDialog) {
  const fs::path picture = scratch_.path() / "logo.png";
  const std::vector<std::uint8_t> rgba(8 * 8 * 4, 200);
  const auto png = engine::encode_page_png(8, 8, rgba);
  ASSERT_TRUE(png.has_value());
  std::ofstream(picture, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  const fs::path answers = scratch_.path() / "answers.txt";
  std::ofstream(answers) << picture.string() << "\n";
  start(icon_button(), {{"QUIRELET_DIALOG_ANSWERS", answers.string()}});
  if (HasFatalFailure() || IsSkipped()) return;
  const json state = settled([](const json& s) { return rect_of(s, 1).is_array(); });
  page_ = rect_of(state, 1);
  const auto words = at(100, 140);
  ok({"click", words[0], words[1]});
  // The answer comes back on a later frame; the picture is then the button's one undoable step.
  json now;
  for (int i = 0; i < 100; ++i) {
    now = ok({"state"});
    if (now["documents"][0]["dirty"] == true) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(now["documents"][0]["dirty"], true) << now.dump();
  ok({"command", "id=file.save"});
  const auto run = testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=qpdf", file().string()});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const json doc = json::parse(run.output, nullptr, false);
  bool has_icon = false;
  for (auto& [key, object] : doc["qpdf"][1].items()) {
    if (!object.is_object() || !object.contains("value")) continue;
    const json& value = object["value"];
    if (!value.is_object() || value.value("/T", "") != "u:Logo" || !value.contains("/MK")) continue;
    // The appearance characteristics may stand in an object of their own.
    json mk = value["/MK"];
    if (mk.is_string())
      mk = doc["qpdf"][1].value("obj:" + mk.get<std::string>(), json::object()).value("value", json());
    has_icon = mk.is_object() && mk.contains("/I");
  }
  EXPECT_TRUE(has_icon) << run.output.substr(0, 2000);
  ok({"key", "key=Z", "modifiers=[\"ctrl\"]"});
  EXPECT_EQ(ok({"state"})["notice"], "Undid Set the image of Logo");
}

TEST_F(FormLayoutWindow, TheSecondWidgetOfAFieldIsMovedAndResizedWhereItWasDragged) {
  prepare_at_full_size(radio_pair());
  if (HasFatalFailure() || IsSkipped()) return;
  EXPECT_EQ(view()["form"]["preparing"], true);

  // The second button dragged by its middle 40 right and 60 down; then its top-right corner
  // pulled 10 further right and up.
  drag(point(160, 210), point(200, 150));
  EXPECT_EQ(view()["form"]["primary"], json({{"field", "Pick"}, {"widget", 1}})) << view()["form"].dump();
  ok({"command", "id=file.save"});
  auto rects = widget_rects(file());
  ASSERT_EQ(rects.size(), 2u);
  expect_rect(rects[6], {60, 200, 80, 220}, "first button stays");
  expect_rect(rects[7], {190, 140, 210, 160}, "second button moved");
  // form_fields reports a field's first widget: it has not moved either.
  expect_rect(saved_fields()["radio"], {60, 200, 80, 220}, "form_fields of the field");
  drag(point(210, 160), point(220, 170));
  ok({"command", "id=file.save"});
  rects = widget_rects(file());
  expect_rect(rects[6], {60, 200, 80, 220}, "first button still");
  expect_rect(rects[7], {190, 140, 220, 170}, "second button resized");
  screenshot("second-widget.png");

  // Each change is one step back.
  ok({"command", "id=edit.undo"});
  ok({"command", "id=file.save"});
  expect_rect(widget_rects(file())[7], {190, 140, 210, 160}, "resize undone");
  ok({"command", "id=edit.undo"});
  ok({"command", "id=file.save"});
  expect_rect(widget_rects(file())[7], {150, 200, 170, 220}, "move undone");

  // The first button leads, Shift adds the second; the page menu lines the second up with it.
  auto words = at(70, 210);
  ok({"click", words[0], words[1]});
  // A widget alone has nothing to line up with: its menu offers no arrangements. A click on the
  // page puts the menu away.
  ok({"click", words[0], words[1], "button=right"});
  ASSERT_FALSE(ok({"inspect", "query=Page menu"})["widgets"].empty());
  for (const char* label : {"Align", "Distribute", "Set Fields to Same Size"}) {
    const json found = ok({"inspect", std::string("query=") + label});
    for (const json& w : found["widgets"]) EXPECT_NE(w.value("label", ""), label) << "offered for a lone widget";
  }
  ok({"click", words[0], words[1]});
  EXPECT_TRUE(ok({"inspect", "query=Page menu"})["widgets"].empty());
  ok({"drag", "from=" + point(160, 210), "to=" + point(160, 210), "steps=1", "modifiers=[\"shift\"]"});
  EXPECT_EQ(view()["form"]["primary"], json({{"field", "Pick"}, {"widget", 0}}));
  EXPECT_EQ(view()["form"]["extra"], json::array({{{"field", "Pick"}, {"widget", 1}}}));
  page_menu_step(words, "Align", "Left");
  ok({"command", "id=file.save"});
  rects = widget_rects(file());
  expect_rect(rects[6], {60, 200, 80, 220}, "the leading button stays");
  expect_rect(rects[7], {60, 200, 80, 220}, "aligned to its left edge");
}

// With three fields selected the page menu spreads them, matches their sizes to the one that
// leads the selection, and deletes them all; each is one step back.
TEST_F(FormLayoutWindow, ThePageMenuDistributesResizesAndDeletesTheSelectedFields) {
  prepare_at_full_size(three_text_fields());
  if (HasFatalFailure() || IsSkipped()) return;
  using R = std::array<double, 4>;
  const R a{60, 200, 100, 220};
  const R b{150, 150, 210, 190};
  const R c{300, 100, 320, 110};
  // Whether one of the saved widgets stands at `want`, give or take the view's rounding.
  const auto holds = [](const std::map<int, R>& rects, const R& want) {
    return std::ranges::any_of(rects, [&](const auto& entry) {
      for (int i = 0; i < 4; ++i) {
        if (std::abs(entry.second[i] - want[i]) > 1.6) return false;
      }
      return true;
    });
  };
  struct Case {
    const char* submenu;  // none: an entry of the menu itself
    const char* entry;
    // The three widgets after it, by object; none when they are gone.
    std::optional<std::array<R, 3>> after;
  };
  const Case cases[] = {
      // The outermost stay; the middle one leaves equal gaps (70 across, 25 down).
      {"Distribute", "Horizontally", std::array<R, 3>{a, R{170, 150, 230, 190}, c}},
      {"Distribute", "Vertically", std::array<R, 3>{a, R{150, 135, 210, 175}, c}},
      // The lead's width with the left edge kept, its height with the top edge kept.
      {"Set Fields to Same Size", "Width", std::array<R, 3>{a, R{150, 150, 190, 190}, R{300, 100, 340, 110}}},
      {"Set Fields to Same Size", "Height", std::array<R, 3>{a, R{150, 170, 210, 190}, R{300, 90, 320, 110}}},
      {"Set Fields to Same Size", "Both", std::array<R, 3>{a, R{150, 170, 190, 190}, R{300, 90, 340, 110}}},
      {nullptr, "Delete selected fields", std::nullopt},
  };
  for (const Case& step : cases) {
    SCOPED_TRACE(step.entry);
    // A leads; Shift adds B and C.
    const auto lead = at(80, 210);
    ok({"click", lead[0], lead[1]});
    for (const auto& [x, y] : {std::pair{180.0, 170.0}, std::pair{310.0, 105.0}}) {
      ok({"drag", "from=" + point(x, y), "to=" + point(x, y), "steps=1", "modifiers=[\"shift\"]"});
    }
    ASSERT_EQ(view()["form"]["extra"].size(), 2u) << view()["form"].dump();
    page_menu_step(lead, step.submenu, step.entry);
    if (!step.after) {
      EXPECT_TRUE(saved_values().empty()) << "fields left";
    } else {
      ok({"command", "id=file.save"});
      auto rects = widget_rects(file());
      ASSERT_EQ(rects.size(), 3u);
      for (const R& want : *step.after) EXPECT_TRUE(holds(rects, want)) << want[0] << " " << want[1];
    }
    ok({"command", "id=edit.undo"});
    ok({"command", "id=file.save"});
    const auto rects = widget_rects(file());
    ASSERT_EQ(rects.size(), 3u) << "undo brought the fields back";
    for (const R& want : {a, b, c}) EXPECT_TRUE(holds(rects, want)) << "again " << want[0] << " " << want[1];
  }
}

TEST_F(FormLayoutWindow, ThePageMenuDuplicatesAFieldOntoOtherPagesAndDeletesIt) {
  prepare_at_full_size(text_field_on_two_pages());
  if (HasFatalFailure() || IsSkipped()) return;
  const auto words = at(100, 210);
  ok({"click", words[0], words[1]});
  EXPECT_EQ(view()["form"]["primary"], json({{"field", "Name"}, {"widget", 0}}));

  // One field selected: its menu holds Properties…, Duplicate… and Delete, no arrangements.
  ok({"click", words[0], words[1], "button=right"});
  {
    const json shown = ok({"inspect", "limit=5000"})["widgets"];
    std::vector<std::string> entries;
    std::optional<int> menu;
    for (const json& w : shown) {
      const int depth = w.value("depth", 0);
      if (menu && depth <= *menu) break;
      if (menu) entries.push_back(w.value("label", ""));
      if (!menu && w.value("label", "") == "Page menu") menu = depth;
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"Properties\u2026", "Duplicate\u2026", "Delete"}));
  }
  // Duplicate… offers every page; the copy lands on the second page at the same place.
  ok({"click", "label=Duplicate\u2026"});
  EXPECT_EQ(ok({"state"})["dialog"], "DuplicateField");
  ok({"click", "label=OK"});
  ok({"command", "id=file.save"});
  auto rects = widget_rects(file());
  ASSERT_EQ(rects.size(), 2u);
  for (const auto& [object, rect] : rects) expect_rect(rect, {60, 200, 180, 222}, "each copy's place");
  ok({"command", "id=edit.undo"});
  ok({"command", "id=file.save"});
  EXPECT_EQ(widget_rects(file()).size(), 1u);

  // Delete removes the selected field, wherever the page stands now.
  follow_page();
  const auto field = at(100, 210);
  ok({"click", field[0], field[1]});
  page_menu_step(field, nullptr, "Delete");
  EXPECT_EQ(view()["form"]["primary"], json());
  ok({"command", "id=file.save"});
  EXPECT_TRUE(saved_fields().empty());
}

// Ctrl is the command key here: held on a click it adds a widget to the selection or takes it
// out again, as Shift does, and on the widget that leads the selection it changes nothing.
TEST_F(FormLayoutWindow, ACtrlClickAddsAWidgetToTheSelectionAndASecondTakesItOut) {
  prepare_at_full_size(two_text_fields());
  if (HasFatalFailure() || IsSkipped()) return;
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const json first = {{"field", "First"}, {"widget", 0}};
  const json second = {{"field", "Second"}, {"widget", 0}};
  const auto selection_becomes = [&](const json& primary, const json& extra) {
    json form;
    for (int i = 0; i < 100; ++i) {
      form = view()["form"];
      if (form["primary"] == primary && form["extra"] == extra) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the selection stayed " << form.dump();
  };
  const auto [fx, fy] = screen(120, 211);
  const auto [sx, sy] = screen(120, 161);
  ASSERT_TRUE(person->click(fx, fy).has_value());
  selection_becomes(first, json::array());
  struct Step {
    double x, y;
    json extra;
  };
  const Step steps[] = {{sx, sy, json::array({second})}, {fx, fy, json::array({second})}, {sx, sy, json::array()}};
  for (const Step& step : steps) {
    // Apart by more than a double click's time, which would open the field's properties.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE(person->click_holding(step.x, step.y, "Control_L").has_value());
    selection_becomes(first, step.extra);
    EXPECT_EQ(ok({"state"})["dialog"], json()) << "a click opened a dialog";
  }
}

TEST_F(FormLayoutWindow, EscapeLetsGoOfTheSelectedFieldsAndBackspaceDeletesThemAsOneStep) {
  start(scripted_button());
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"set", "key=zoom", "value=100"});
  page_ = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100 && rect_of(s, 1).is_array(); }), 1);
  ok({"command", "id=form.prepare"});
  follow_page();
  const auto select_both = [&] {
    const auto name = at(100, 210);
    ok({"click", name[0], name[1]});
    ok({"drag", "from=" + point(100, 131), "to=" + point(100, 131), "steps=1", "modifiers=[\"shift\"]"});
    EXPECT_EQ(view()["form"]["primary"], json({{"field", "Name"}, {"widget", 0}}));
    EXPECT_EQ(view()["form"]["extra"], json::array({{{"field", "Go"}, {"widget", 0}}}));
  };
  select_both();
  ok({"key", "key=Escape"});
  EXPECT_EQ(view()["form"]["primary"], json());
  EXPECT_EQ(view()["form"]["extra"], json::array());
  ok({"key", "key=Backspace"});
  EXPECT_EQ(saved_fields().size(), 2u) << "nothing selected, nothing deleted";
  select_both();
  ok({"key", "key=Backspace"});
  EXPECT_EQ(view()["form"]["primary"], json());
  EXPECT_TRUE(saved_fields().empty());
  // Both went in one step.
  ok({"command", "id=edit.undo"});
  EXPECT_EQ(saved_fields().size(), 2u);
}

// While a form is prepared, the field list's arrows move a field one step in its page's tab
// order through the engine (the list shows the order the document now has, and undo takes the
// step back); without preparing, the list has neither the hint nor the arrows.
// Filling the form: Tab keeps what was typed and goes on to the next field, round from the last
// to the first; Shift+Tab goes back, round from the first to the last; Escape drops what is
// being typed.
TEST_F(FormLayoutWindow, TabAndShiftTabStepThroughTheFieldsAndKeepWhatWasTyped) {
  start(two_text_fields());
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"set", "key=zoom", "value=100"});
  page_ = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100 && rect_of(s, 1).is_array(); }), 1);
  const auto spot = at(120, 211);
  ok({"click", spot[0], spot[1]});
  struct Case {
    std::string typed;
    std::string key;
    std::string modifiers;
    json editing;  // the field being typed into afterwards, or null
  };
  const Case cases[] = {
      {"Ann", "Tab", "[]", "Second"},       {"Bo", "Tab", "[]", "First"},    {"", "Tab", R"(["shift"])", "Second"},
      {"", "Tab", R"(["shift"])", "First"}, {"Cy", "Escape", "[]", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + " " + c.key + " " + c.modifiers);
    // The editor opens with the whole value selected: what is typed replaces it.
    if (!c.typed.empty()) ok({"type", "text=" + c.typed});
    ok({"key", "key=" + c.key, "modifiers=" + c.modifiers});
    const json editing = view()["form"]["editing"];
    EXPECT_EQ(editing.is_object() ? editing["field"] : json(nullptr), c.editing);
  }
  std::map<std::string, json> values = saved_values();
  EXPECT_EQ(values["First"], "Ann");
  EXPECT_EQ(values["Second"], "Bo");
}

// Tab from a field onto another widget of the same field, or back onto itself when it is the
// only one, opens the editor on what was just typed, and leaving it keeps that value.
TEST_F(FormLayoutWindow, TabOntoTheSameFieldAgainKeepsWhatWasTyped) {
  struct Case {
    const char* name;
    std::string pdf;
    const char* field;
  };
  const Case cases[] = {{"one widget", text_field_on_two_pages(), "Name"},
                        {"two widgets", one_field_two_widgets(), "Both"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.pdf);
    if (HasFatalFailure() || IsSkipped()) return;
    ok({"set", "key=zoom", "value=100"});
    page_ = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100 && rect_of(s, 1).is_array(); }), 1);
    const auto spot = at(120, 211);
    ok({"click", spot[0], spot[1]});
    ok({"type", "text=Ann"});
    ok({"key", "key=Tab", "modifiers=[]"});
    const json editing = view()["form"]["editing"];
    ASSERT_TRUE(editing.is_object());
    EXPECT_EQ(editing["field"], c.field);
    EXPECT_EQ(editing["text"], "Ann");
    ok({"key", "key=Tab", "modifiers=[]"});
    EXPECT_EQ(saved_values()[c.field], "Ann");
    // The next document gets a window of its own.
    window_.reset();
    server_.reset();
    fs::remove(control());
  }
}

// Tab out of a field the form's total adds up opens the total's editor on the sum that value
// makes, not on the one from before it: typing 30 and 12 into the two fields, by real keys,
// opens the total on 42.
TEST_F(FormLayoutWindow, TabOntoACalculatedFieldOpensItOnTheNewTotal) {
  start(two_fields_and_their_total());
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"set", "key=zoom", "value=100"});
  page_ = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100 && rect_of(s, 1).is_array(); }), 1);
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto editing = [&](const std::string& field) -> json {
    for (int i = 0; i < 200; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const json now = view()["form"]["editing"];
      if (now.is_object() && now["field"] == field) return now["text"];
    }
    return nullptr;
  };
  const auto [fx, fy] = screen(120, 211);
  ASSERT_TRUE(person->click(fx, fy).has_value());
  ASSERT_EQ(editing("First"), "40");
  // The editor opens with its value selected: what is typed replaces it.
  ASSERT_TRUE(person->type("30").has_value());
  ASSERT_TRUE(person->tap("Tab").has_value());
  ASSERT_EQ(editing("Second"), "2") << "the second field opens on its own value";
  ASSERT_TRUE(person->type("12").has_value());
  ASSERT_TRUE(person->tap("Tab").has_value());
  EXPECT_EQ(editing("Total"), "42");
  // Leaving it keeps the sum, which is what the file holds.
  ASSERT_TRUE(person->tap("Tab").has_value());
  std::map<std::string, json> values = saved_values();
  EXPECT_EQ(values["First"], "30");
  EXPECT_EQ(values["Second"], "12");
  EXPECT_EQ(values["Total"], "42");
}

// Ctrl+S pressed while a value is typed into a field on the page waits one frame for the value
// to be committed: the file written holds what was typed, typed and pressed by real keys.
TEST_F(FormLayoutWindow, CtrlSTypedIntoAFieldSavesTheValueTypedBeforeIt) {
  start(two_text_fields());
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"set", "key=zoom", "value=100"});
  page_ = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100 && rect_of(s, 1).is_array(); }), 1);
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto [fx, fy] = screen(120, 211);
  ASSERT_TRUE(person->click(fx, fy).has_value());
  const auto editing_text = [&]() -> json {
    const json editing = view()["form"]["editing"];
    return editing.is_object() && editing["field"] == "First" ? editing["text"] : json(nullptr);
  };
  for (int i = 0; i < 100 && editing_text().is_null(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(person->type("Ann").has_value());
  for (int i = 0; i < 100 && editing_text() != "Ann"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(editing_text(), "Ann");
  ASSERT_TRUE(person->tap_holding("s", "Control_L").has_value());
  json state;
  for (int i = 0; i < 100; ++i) {
    state = ok({"state"});
    if (state["notice"] == "Saved " + file().filename().string()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(state["notice"], "Saved " + file().filename().string()) << state.dump();
  EXPECT_EQ(state["documents"][0]["dirty"], false);
  EXPECT_EQ(file_values()["First"], "Ann");
}

// Revert goes back to the saved file: a value still being typed when it is chosen is thrown away
// with the other changes, and never lands in the reverted document afterwards.
TEST_F(FormLayoutWindow, RevertDropsAValueStillBeingTyped) {
  start(two_text_fields());
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"set", "key=zoom", "value=100"});
  page_ = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100 && rect_of(s, 1).is_array(); }), 1);
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto editing_text = [&]() -> json {
    const json editing = view()["form"]["editing"];
    return editing.is_object() && editing["field"] == "First" ? editing["text"] : json(nullptr);
  };
  const auto type_into_first = [&](const char* text) {
    const auto [fx, fy] = screen(120, 211);
    ASSERT_TRUE(person->click(fx, fy).has_value());
    for (int i = 0; i < 100 && editing_text().is_null(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(person->type(text).has_value());
    for (int i = 0; i < 100 && editing_text() != text; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(editing_text(), text);
  };
  const json saved = file_values()["First"];
  // One value committed makes the document changed, so that Revert is offered.
  type_into_first("Ann");
  ASSERT_TRUE(person->tap("Tab").has_value());
  json state = until([](const json& s) { return s["documents"][0]["dirty"] == true; });
  ASSERT_EQ(state["documents"][0]["dirty"], true) << state.dump();
  type_into_first("Bo");
  ok({"command", "id=file.revert"});
  ok({"click", "label=Revert"});
  state = ok({"state"});
  EXPECT_EQ(state["notice"], "Reverted to the last saved version");
  // A few frames on, the typed value has not come back as an edit of the reverted document.
  for (int i = 0; i < 10; ++i) state = ok({"state"});
  EXPECT_TRUE(editing_text().is_null());
  EXPECT_EQ(state["documents"][0]["dirty"], false) << state.dump();
  ok({"command", "id=file.save"});
  EXPECT_EQ(file_values()["First"], saved);
}

// A click into a text field, of one line or of several, opens its editor with the whole value
// selected, multi-byte characters included: the first key typed replaces it.
TEST_F(FormLayoutWindow, AClickedTextFieldOpensWithItsWholeValueSelected) {
  start(line_and_notes_fields());
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"set", "key=zoom", "value=100"});
  page_ = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100 && rect_of(s, 1).is_array(); }), 1);
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  struct Case {
    std::string field;
    double x, y;
  };
  for (const Case& c : {Case{"Line", 120, 211}, Case{"Notes", 150, 130}}) {
    SCOPED_TRACE(c.field);
    const auto [sx, sy] = screen(c.x, c.y);
    ASSERT_TRUE(person->click(sx, sy).has_value());
    state_when(
        [&](const json& s) {
          const json& editing = s["active"]["form"]["editing"];
          return editing.is_object() && editing["field"] == c.field;
        },
        "the editor opens on the clicked field");
    ASSERT_TRUE(person->type("Q").has_value());
    // A click on the page beside the fields ends the typing.
    const auto [ex, ey] = screen(320, 40);
    ASSERT_TRUE(person->click(ex, ey).has_value());
    state_when([](const json& s) { return s["active"]["form"]["editing"].is_null(); }, "the editor closes");
  }
  std::map<std::string, json> values = saved_values();
  EXPECT_EQ(values["Line"], "Q");
  EXPECT_EQ(values["Notes"], "Q");
  // Tab from the field before opens the field of several lines the same way.
  const auto [lx, ly] = screen(120, 211);
  ASSERT_TRUE(person->click(lx, ly).has_value());
  state_when([](const json& s) { return s["active"]["form"]["editing"].is_object(); }, "the editor opens");
  ASSERT_TRUE(person->tap("Tab").has_value());
  state_when(
      [](const json& s) {
        const json& editing = s["active"]["form"]["editing"];
        return editing.is_object() && editing["field"] == "Notes";
      },
      "Tab opens the next field");
  ASSERT_TRUE(person->type("R").has_value());
  const auto [ex, ey] = screen(320, 40);
  ASSERT_TRUE(person->click(ex, ey).has_value());
  state_when([](const json& s) { return s["active"]["form"]["editing"].is_null(); }, "the editor closes");
  values = saved_values();
  EXPECT_EQ(values["Line"], "Q");
  EXPECT_EQ(values["Notes"], "R");
}

TEST_F(FormLayoutWindow, TheFieldListsArrowsMoveAFieldInTheTabOrderWhileAFormIsPrepared) {
  start(two_text_fields());
  if (HasFatalFailure() || IsSkipped()) return;
  settled();
  const auto widgets = [&](const std::string& label, const std::string& role = "") {
    json found = json::array();
    std::vector<std::string> words = {"inspect", "query=" + label};
    if (!role.empty()) words.push_back("role=" + role);
    const json shown = ok(words)["widgets"];
    for (const json& w : shown) {
      if (w.value("label", "") == label) found.push_back(w);
    }
    return found;
  };
  // The field names from the top of the list down.
  const auto listed = [&] {
    std::vector<std::pair<double, std::string>> rows;
    for (const std::string name : {"First", "Second"}) {
      // The list's rows are buttons; the fields on the page are not.
      for (const json& w : widgets(name, "button")) rows.emplace_back(w["rect"][1].get<double>(), name);
    }
    std::ranges::sort(rows);
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row.second);
    return names;
  };
  const std::string hint = "Tab order: move a field with its arrows.";
  ok({"click", "label=Form fields"});
  ASSERT_EQ(ok({"state"})["panels"]["side_panel"], "Fields");
  EXPECT_EQ(listed(), (std::vector<std::string>{"First", "Second"}));
  EXPECT_TRUE(widgets(hint).empty());
  EXPECT_TRUE(widgets("Earlier in tab order: Second").empty());
  const json row_without_arrows = widgets("Second", "button").at(0)["rect"];

  from_palette("form.prepare");
  EXPECT_EQ(widgets(hint).size(), 1u);
  struct Step {
    std::string click;
    std::vector<std::string> order;
  };
  const Step steps[] = {
      {"Earlier in tab order: Second", {"Second", "First"}},
      // Already last: the order stays.
      {"Later in tab order: First", {"Second", "First"}},
      {"Earlier in tab order: First", {"First", "Second"}},
  };
  // The arrows stand 44 and 20 points in from the right end of the row, 22 points square, on the
  // row's middle; the row keeps the full width it has without them.
  const auto middle = [](const json& r, int axis) { return (r[axis].get<double>() + r[axis + 2].get<double>()) / 2; };
  const json row = widgets("Second", "button").at(0)["rect"];
  EXPECT_EQ(row[0], row_without_arrows[0]);
  EXPECT_EQ(row[2], row_without_arrows[2]);
  const double end = row[2].get<double>();
  for (const auto& [label, inset] :
       {std::pair{"Earlier in tab order: Second", 44.0}, {"Later in tab order: Second", 20.0}}) {
    const json arrow = widgets(label).at(0)["rect"];
    EXPECT_NEAR(middle(arrow, 0), end - inset, 0.5) << label;
    EXPECT_NEAR(middle(arrow, 1), middle(row, 1), 0.5) << label;
    EXPECT_NEAR(arrow[2].get<double>() - arrow[0].get<double>(), 22, 0.5) << label;
  }
  for (const Step& step : steps) {
    SCOPED_TRACE(step.click);
    ASSERT_EQ(widgets(step.click).size(), 1u);
    const json arrow = widgets(step.click).at(0)["rect"];
    ok({"click", "x=" + std::to_string(middle(arrow, 0)), "y=" + std::to_string(middle(arrow, 1))});
    settled();
    EXPECT_EQ(listed(), step.order);
  }
  ok({"key", "key=Z", "modifiers=[\"ctrl\"]"});
  settled();
  EXPECT_EQ(listed(), (std::vector<std::string>{"Second", "First"}));
}

// A page with one text field whose name is far longer than the field list is wide, and a value.
std::string long_named_field() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Annots [5 0 R] >>");
  pdf.add_stream("", "0.9 g 10 10 380 280 re f\n");
  pdf.add(
      "<< /FT /Tx /T (applicant_postal_address_second_line_of_the_street_and_house_number) /V (12) "
      "/Type /Annot /Subtype /Widget /Rect [60 200 180 222] /P 3 0 R /DA (/Helv 12 Tf 0 g) >>");
  return pdf.build("/Root 1 0 R");
}

// The name of a long-named field stops short of its row's arrows, in English and in German, and
// the row's hover text starts with the whole name.
TEST_F(FormLayoutWindow, ALongFieldNameIsCutBeforeTheTabOrderArrowsAndReadWholeOnHover) {
  const std::string name = "applicant_postal_address_second_line_of_the_street_and_house_number";
  start(long_named_field());
  if (HasFatalFailure() || IsSkipped()) return;
  settled();
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  // The rectangles of the widgets of each wanted label and role (any role when empty), once all
  // of them are there.
  const auto rects_of = [&](const std::vector<std::pair<std::string, std::string>>& wanted) {
    std::vector<json> found(wanted.size());
    for (int i = 0; i < 100; ++i) {
      std::ranges::fill(found, json());
      const json widgets = ok({"inspect", "limit=5000"})["widgets"];
      for (const json& w : widgets) {
        for (std::size_t k = 0; k < wanted.size(); ++k) {
          const bool role = wanted[k].second.empty() || w.value("role", "") == wanted[k].second;
          if (w.value("label", "") == wanted[k].first && role) found[k] = w["rect"];
        }
      }
      if (std::ranges::none_of(found, [](const json& r) { return r.is_null(); })) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return found;
  };
  const auto middle = [](const json& r, int axis) { return (r[axis].get<double>() + r[axis + 2].get<double>()) / 2; };
  const json rail = rects_of({{"Form fields", ""}})[0];
  ASSERT_FALSE(rail.is_null());
  ASSERT_TRUE(person->click(middle(rail, 0), middle(rail, 1)).has_value());
  state_when([](const json& s) { return s["panels"]["side_panel"] == "Fields"; }, "the field list opens");
  ok({"command", "id=form.prepare"});
  struct Language {
    const char* code;
    const char* earlier;
  };
  for (const Language& language : {Language{"en", "Earlier in tab order"}, {"de", "Früher in der Tab-Reihenfolge"}}) {
    SCOPED_TRACE(language.code);
    ok({"set", "key=language", std::string("value=") + language.code});
    const auto found =
        rects_of({{name, "Button"}, {name, "Label"}, {std::string(language.earlier) + ": " + name, "Button"}});
    const json& row = found[0];
    const json& shown = found[1];
    const json& arrow = found[2];
    ASSERT_FALSE(row.is_null() || shown.is_null() || arrow.is_null());
    EXPECT_NEAR(shown[0].get<double>(), row[0].get<double>() + 32, 0.5);
    // Cut, not hidden: most of the room left of the arrows still shows the name.
    EXPECT_GT(shown[2].get<double>() - shown[0].get<double>(), (arrow[0].get<double>() - shown[0].get<double>()) / 2);
    EXPECT_LT(shown[2].get<double>(), arrow[0].get<double>());

    ASSERT_TRUE(person->hover(2, 2).has_value());
    ASSERT_TRUE(person->hover(middle(shown, 0), middle(shown, 1)).has_value());
    std::string hover;
    for (int i = 0; i < 100 && hover.empty(); ++i) {
      const json widgets = ok({"inspect"})["widgets"];
      for (const json& w : widgets) {
        if (w.value("role", "") == "Tooltip" && w.value("label", "").starts_with(name)) hover = w.value("label", "");
      }
      if (hover.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(hover.substr(0, hover.find('\n')), name);
  }
  ok({"set", "key=language", "value=en"});
}

// Under the pointer a tab-order arrow speaks for itself: the row it stands on shows no hover
// text of its own beside the arrow's, and shows its own again once the pointer is on its name.
TEST_F(FormLayoutWindow, ATabOrderArrowUnderThePointerShowsOnlyItsOwnHoverText) {
  start(two_text_fields());
  if (HasFatalFailure() || IsSkipped()) return;
  settled();
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto rect_of = [&](const std::string& label, const std::string& role) {
    for (int i = 0; i < 100; ++i) {
      const json widgets = ok({"inspect", "limit=5000"})["widgets"];
      for (const json& w : widgets) {
        if (w.value("label", "") == label && w.value("role", "") == role) return w["rect"];
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return json();
  };
  const auto hover_texts_now = [&] {
    std::vector<std::string> shown;
    const json widgets = ok({"inspect", "limit=5000"})["widgets"];
    for (const json& w : widgets) {
      if (w.value("role", "") == "Tooltip") shown.push_back(w.value("label", ""));
    }
    return shown;
  };
  // The hover texts shown once any is: all of them, read from one frame.
  const auto hover_texts = [&] {
    std::vector<std::string> shown = hover_texts_now();
    for (int i = 0; i < 100 && shown.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      shown = hover_texts_now();
    }
    return shown;
  };
  const auto middle = [](const json& r, int axis) { return (r[axis].get<double>() + r[axis + 2].get<double>()) / 2; };
  const json rail = rect_of("Form fields", "Button");
  ASSERT_FALSE(rail.is_null());
  ASSERT_TRUE(person->click(middle(rail, 0), middle(rail, 1)).has_value());
  state_when([](const json& s) { return s["panels"]["side_panel"] == "Fields"; }, "the field list opens");
  ok({"command", "id=form.prepare"});
  struct Place {
    std::string label;
    std::string role;
    std::string hover;
  };
  for (const Place& place : {Place{"Later in tab order: First", "Button", "Later in tab order"},
                             Place{"Earlier in tab order: Second", "Button", "Earlier in tab order"},
                             Place{"Second", "Label", "Text field"}}) {
    SCOPED_TRACE(place.label);
    const json at = rect_of(place.label, place.role);
    ASSERT_FALSE(at.is_null());
    // Off the list first, until the last place's hover text is gone.
    ASSERT_TRUE(person->hover(2, 2).has_value());
    for (int i = 0; i < 100 && !hover_texts_now().empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(person->hover(middle(at, 0), middle(at, 1)).has_value());
    EXPECT_EQ(hover_texts(), std::vector<std::string>{place.hover});
  }
}

// A password field whose value is set, beside a plain text field.
std::string password_and_city_fields() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Annots [5 0 R 6 0 R] >>");
  pdf.add_stream("", "0.9 g 10 10 380 280 re f\n");
  pdf.add(
      "<< /FT /Tx /T (pin) /Ff 8192 /V (hunter2) /Type /Annot /Subtype /Widget /Rect [60 200 180 222] /P 3 0 R "
      "/DA (/Helv 12 Tf 0 g) >>");
  pdf.add(
      "<< /FT /Tx /T (city) /V (Lyon) /Type /Annot /Subtype /Widget /Rect [60 150 180 172] /P 3 0 R "
      "/DA (/Helv 12 Tf 0 g) >>");
  return pdf.build("/Root 1 0 R");
}

// The field list shows a plain field's value but masks a password field's, as the page does:
// nothing the window shows names the secret.
TEST_F(FormLayoutWindow, TheFieldListMasksAPasswordFieldsValue) {
  start(password_and_city_fields());
  if (HasFatalFailure() || IsSkipped()) return;
  settled();
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  json rail;
  for (int i = 0; i < 100 && rail.is_null(); ++i) {
    const json shown = ok({"inspect"})["widgets"];
    for (const json& w : shown) {
      if (w.value("label", "") == "Form fields") rail = w["rect"];
    }
  }
  ASSERT_FALSE(rail.is_null());
  ASSERT_TRUE(person
                  ->click((rail[0].get<double>() + rail[2].get<double>()) / 2,
                          (rail[1].get<double>() + rail[3].get<double>()) / 2)
                  .has_value());
  state_when([](const json& s) { return s["panels"]["side_panel"] == "Fields"; }, "the field list opens");
  json widgets;
  bool city_shown = false;
  for (int i = 0; i < 100 && !city_shown; ++i) {
    widgets = ok({"inspect", "limit=5000"})["widgets"];
    city_shown = std::ranges::any_of(widgets, [](const json& w) { return w.value("label", "") == "Lyon"; });
    if (!city_shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(city_shown) << "the plain field's value is listed";
  EXPECT_TRUE(std::ranges::any_of(widgets, [](const json& w) {
    return w.value("role", "") == "Label" && w.value("label", "") == "••••••••";
  })) << "the password field's row shows a mask";
  for (const json& w : widgets) EXPECT_EQ(w.dump().find("hunter2"), std::string::npos) << w.dump();
}

// Preparing a form opens the form tools and the field list, and on a document without fields
// adds the ones its page suggests as one step; a document with fields keeps them as they are.
TEST_F(FormLayoutWindow, PreparingAFormOpensItsPanelsAndDetectsFieldsOnlyWhereThereAreNone) {
  start(name_to_fill_in());
  if (HasFatalFailure() || IsSkipped()) return;
  settled();
  const fs::path with_field = scratch_.path() / "with-field.pdf";
  std::ofstream(with_field, std::ios::binary) << text_field_on_two_pages();
  struct Case {
    fs::path file;
    std::size_t fields_after;  // in the saved file
    std::string notice;
  };
  const std::size_t found = detectable_fields(file());
  ASSERT_GT(found, 0u) << "the detector finds nothing on the fixture";
  const Case cases[] = {
      {file(), found, found == 1 ? "Detected 1 form field" : "Detected " + std::to_string(found) + " form fields"},
      {with_field, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    if (c.file != file()) ok({"open", "path=" + c.file.string()});
    settled();
    // The tools panel shows its list, and no side panel is open.
    if (!ok({"state"})["panels"]["side_panel"].is_null()) close_side_panel();
    const json before = ok({"state"});
    EXPECT_NE(before["chrome"]["tools_panel_tool"], "form");
    EXPECT_TRUE(before["panels"]["side_panel"].is_null());
    from_palette("form.prepare");
    const json state = ok({"state"});
    EXPECT_EQ(state["chrome"]["tools_panel_tool"], "form");
    EXPECT_EQ(state["panels"]["side_panel"], "Fields");
    EXPECT_EQ(state["active"]["form"]["preparing"], true);
    if (!c.notice.empty()) {
      EXPECT_EQ(state["notice"], c.notice);
    }
    ok({"command", "id=file.save"});
    const auto out = run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", c.file.string()}}}},
                                             {{"tool", "form_fields"}, {"args", {{"doc", 1}}}}}));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1]["fields"].size(), c.fields_after);
    // Back to the list of tools for the next document.
    ok({"click", "label=Back to all tools"});
  }
}

// The notice of a field tool names the field in the sentence, in lower case in English and with
// its capital in German.
TEST_F(FormLayoutWindow, AFieldToolsNoticeNamesItsFieldAsTheSentenceNeedsIt) {
  start(blank_page());
  if (HasFatalFailure() || IsSkipped()) return;
  settled();
  ok({"click", "label=Prepare a form"});
  struct Case {
    const char* entry;
    const char* command;
    const char* notice;
  };
  const Case cases[] = {
      {"Date field", "form.add.date", "Click on the page to add a date field, or drag to set its size"},
      {"Text field", "form.add.text", "Click on the page to add a text field, or drag to set its size"},
      {"Checkbox", "form.add.checkbox", "Click on the page to add a checkbox, or drag to set its size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ok({"click", "label=" + std::string(c.entry)});
    const json state = ok({"state"});
    EXPECT_EQ(state["active"]["tool"], c.command);
    EXPECT_EQ(state["chrome"]["tools_panel_tool"], "form");
    EXPECT_EQ(state["notice"], c.notice);
  }
}

}  // namespace
}  // namespace quirelet::gui
