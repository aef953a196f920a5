// The notice banner's buttons in the real window: each opens the document properties on the tab
// that explains the notice, and the banner stands over the page organizer as over the pages.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "page_view_window.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::PageViewWindow;

std::string two_pages() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
  return pdf.build("/Root 1 0 R");
}

// The same file with its cross-reference offset pointing nowhere: it opens repaired.
std::string damaged() {
  std::string bytes = two_pages();
  const std::size_t at = bytes.rfind("startxref");
  return bytes.substr(0, at) + "startxref\n99999\n%%EOF\n";
}

std::string secured() {
  const testing::QpdfRun run =
      testing::run_qpdf("--encrypt '' owner 256 --modify=none --", testing::byte_vector(two_pages()));
  EXPECT_EQ(run.exit_code, 0) << run.messages;
  return testing::text_of(run.output);
}

class BannerButtonsWindow : public PageViewWindow {
 protected:
  // The widget labelled `label`, asked again until it is drawn; null when it never is.
  json widget(const std::string& label) {
    for (int i = 0; i < 60; ++i) {
      const json shown = ok({"inspect", "query=" + label});
      for (const json& w : shown["widgets"]) {
        if (w.value("label", "") == label) return w;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return json();
  }
};

TEST_F(BannerButtonsWindow, EachButtonOpensThePropertiesOnTheTabThatExplainsTheNotice) {
  if (!testing::qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
    const char* button;
    const char* absent;
    const char* dialog;
  };
  const Case cases[] = {
      {"repaired", damaged(), "This file was damaged and has been repaired. Saving keeps the repaired version.",
       "Details", "Security settings", "Properties(Advanced)"},
      {"secured", secured(), "This document is secured. Some changes are restricted by its security settings.",
       "Security settings", "Highlight fields", "Properties(Security)"},
  };
  start(cases[0].bytes);
  if (HasFatalFailure() || IsSkipped()) return;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != &cases[0]) {
      ok({"key", "key=Escape"});
      const auto path = scratch_.path() / (std::string(c.name) + ".pdf");
      std::ofstream(path, std::ios::binary) << c.bytes;
      ok({"open", "path=" + path.string()});
    }
    ASSERT_TRUE(widget(c.message).is_object());
    EXPECT_TRUE(ok({"inspect", std::string("query=") + c.absent})["widgets"].empty());
    // The organizer takes the pages' place under the same banner, with its buttons working.
    ok({"command", "id=page.organize"});
    state_when([](const json& s) { return s["active"]["organize"] == true; }, "organizer open");
    const json button = widget(c.button);
    ASSERT_TRUE(button.is_object());
    ok({"click", "id=" + button["id"].get<std::string>()});
    state_when([&](const json& s) { return s["dialog"] == c.dialog; }, c.dialog);
  }
}

}  // namespace
}  // namespace quirelet::gui
