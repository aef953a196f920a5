// The optimizer, space audit and PDF/A dialogs in the real window: each runs from its command on
// a small file, the copy it saves is compared with what the command-line tools write with the
// same choices (qpdf --check, sizes, pdfimages -list), the audit's figures with the tool's, and
// a cancelled optimisation leaves the document and the disk as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "glyph_ink.hpp"
#include "page_dialogs/optimize_job.hpp"
#include "quirelet/filters/filters.hpp"
#include "quirelet/testing/testing.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// `count` pages, each drawing its own `side` x `side` gray ramp one inch wide (so `side` ppi),
// with a title in the document information.
std::string ramp_pdf(int count, int side) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(4 + 3 * i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  pdf.add("<< /Title (Ramps) /Producer (test) >>");
  for (int i = 0; i < count; ++i) {
    const std::string image = std::to_string(6 + 3 * i) + " 0 R";
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents " + std::to_string(5 + 3 * i) +
            " 0 R /Resources << /XObject << /Im " + image + " >> >> >>");
    pdf.add_stream("", "q 72 0 0 72 72 150 cm /Im Do Q");
    std::string pixels;
    pixels.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) pixels.push_back(static_cast<char>(((x + y + i) * 255) / (2 * side)));
    pdf.add_stream("/Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " +
                       std::to_string(side) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                   pixels);
  }
  return pdf.build("/Root 1 0 R /Info 3 0 R");
}

// `count` pages, each drawing a Flate-compressed 3000 x 3000 gray ramp three inches wide: a
// small file whose images take the optimizer seconds to decode and downsample.
std::string heavy_pdf(int count) {
  constexpr int kSide = 3000;
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(3 + 3 * i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  for (int i = 0; i < count; ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents " + std::to_string(4 + 3 * i) +
            " 0 R /Resources << /XObject << /Im " + std::to_string(5 + 3 * i) + " 0 R >> >> >>");
    pdf.add_stream("", "q 216 0 0 216 42 42 cm /Im Do Q");
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t{kSide} * kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        pixels.push_back(static_cast<std::uint8_t>(((x + 7 * i) * 255) / (kSide + 7 * i)));
    const std::vector<std::uint8_t> packed = filters::filters_flate_encode(pixels);
    pdf.add_stream(
        "/Type /XObject /Subtype /Image /Width 3000 /Height 3000 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8 /Filter /FlateDecode",
        std::string(packed.begin(), packed.end()));
  }
  return pdf.build("/Root 1 0 R");
}

class OptimizeDialogs : public WindowSession {
 protected:
  void SetUp() override { start_window({{"QUIRELET_DIALOG_ANSWERS", (scratch_.path() / "answers.txt").string()}}); }

  void answer(const fs::path& path) {
    std::ofstream(scratch_.path() / "answers.txt", std::ios::app) << path.string() << "\n";
  }

  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = scratch_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Every file dialog the window asked for: kind, title, filters and proposed name.
  std::string asked() {
    std::ifstream in(scratch_.path() / "answers.txt.asked");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  void open(const fs::path& path) { EXPECT_EQ(ok({"open", "path=" + path.string()})["opened"], path.string()); }
  void click(const std::string& label) { ok({"click", "label=" + label}); }
  json optimizer() { return ok({"state"})["optimize"]; }
  std::size_t shown(const std::string& text) { return ok({"inspect", "query=" + text})["count"].get<std::size_t>(); }
  // Widgets whose label is exactly `text`.
  std::size_t labelled(const std::string& text) {
    std::size_t count = 0;
    const json found = ok({"inspect", "query=" + text});
    for (const json& widget : found["widgets"]) count += widget.value("label", "") == text;
    return count;
  }

  json dialog_is(const std::string& name) {
    return state_when([&](const json& s) { return s["dialog"] == name; }, "the dialog never showed");
  }

  // The notice once it starts with `start`.
  std::string notice_starting(const std::string& start) {
    return state_when(
               [&](const json& s) {
                 return s["notice"].is_string() && s["notice"].get<std::string>().starts_with(start);
               },
               "the notice never came")["notice"]
        .get<std::string>();
  }

  // The tools' outputs, one JSON value each, of a script run by the command-line program.
  std::vector<json> run_tools(const json& script) { return run_cli_script(script, "/"); }

  // What pdfimages lists of a file's images, without the header lines and object numbers.
  static std::vector<std::string> image_list(const fs::path& file) {
    const auto run = testing::run_program({"/usr/bin/pdfimages", "-list", file.string()});
    std::vector<std::string> rows;
    std::istringstream lines(run.output);
    std::string line;
    for (int skip = 0; skip < 2 && std::getline(lines, line); ++skip) {
    }
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::vector<std::string> kept;
      std::string word;
      for (int column = 0; words >> word; ++column) {
        // page num type width height color comp bpc enc interp [object ID] x-ppi y-ppi size ratio
        if (column <= 9 || (column >= 12 && column <= 13)) kept.push_back(word);
      }
      std::string row;
      for (const std::string& w : kept) row += w + " ";
      rows.push_back(row);
    }
    return rows;
  }

  // The window's copy against the tool's: the same objects and images, and the same size, both
  // being dated at the one instant the tests fix.
  static void expect_same_copy(const fs::path& ours, const fs::path& theirs, std::uint64_t their_size) {
    EXPECT_EQ(fs::file_size(ours), their_size);
    EXPECT_EQ(fs::file_size(theirs), their_size);
    const auto objects = [](const fs::path& file) {
      const auto run = testing::run_program({"/usr/bin/qpdf", "--show-xref", file.string()});
      EXPECT_EQ(run.exit_code, 0) << run.output;
      return std::ranges::count(run.output, '\n');
    };
    EXPECT_EQ(objects(ours), objects(theirs));
    EXPECT_EQ(image_list(ours), image_list(theirs));
  }

  static void expect_qpdf_clean(const fs::path& file) {
    const auto check = testing::run_program({"/usr/bin/qpdf", "--check", file.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
  }
};

TEST_F(OptimizeDialogs, ReduceFileSizeSavesTheCopyTheToolMakes) {
  const std::string original = ramp_pdf(2, 300);
  const fs::path input = write("scan.pdf", original);
  open(input);
  const fs::path ours = scratch_.path() / "scan (reduced).pdf";
  answer(ours);
  command("optimize.reduce");
  const std::string notice = notice_starting("Saved ");
  ASSERT_TRUE(fs::exists(ours));
  expect_qpdf_clean(ours);
  EXPECT_EQ(asked(), "save_file\t\tPDF: pdf\tscan (reduced).pdf\n");

  const fs::path theirs = scratch_.path() / "tool.pdf";
  const auto outputs =
      run_tools(json::array({{{"tool", "doc_open"}, {"args", {{"path", input.string()}}}},
                             {{"tool", "doc_reduce"}, {"args", {{"doc", 1}, {"path", theirs.string()}}}}}));
  ASSERT_EQ(outputs.size(), 2u);
  const json& reduced = outputs[1];
  expect_same_copy(ours, theirs, reduced["bytes_after"].get<std::uint64_t>());
  EXPECT_LT(fs::file_size(ours), original.size());
  EXPECT_EQ(image_list(ours).size(), 2u);
  // A reduce run tells the sizes only, never what it changed.
  EXPECT_EQ(notice, optimized_copy_notice(ours.string(), reduced["bytes_before"].get<std::uint64_t>(),
                                          fs::file_size(ours), ""));
  // The open document is untouched and the card is gone.
  const json state = ok({"state"});
  EXPECT_EQ(state["documents"][0]["dirty"], false);
  EXPECT_TRUE(state["progress"].is_null());
  EXPECT_EQ(state["optimize"]["running"], false);
}

TEST_F(OptimizeDialogs, TheOptimizerHandsItsOptionsToTheJobAndLeadsToTheAuditAndBack) {
  const fs::path input = write("report.final.pdf", ramp_pdf(1, 400));
  open(input);
  command("optimize.advanced");
  dialog_is("Optimize");
  // The title heads the body once (the dialog itself also carries it as its name).
  EXPECT_EQ(ok({"inspect", "query=PDF Optimizer", "role=Label"})["count"], 1u);
  EXPECT_EQ(shown("Color Images"), 1u);
  EXPECT_EQ(shown("Grayscale Images"), 1u);
  EXPECT_EQ(ok({"inspect", "query=Medium"})["count"], 2u);  // quality 60 in both blocks
  // "Audit space usage…" opens the closing row on the left, level with "Cancel" and "OK".
  const auto audit_button = widget_rect("Audit space usage\u2026");
  const auto ok_button = widget_rect("OK");
  const auto cancel_button = widget_rect("Cancel");
  ASSERT_TRUE(audit_button && ok_button && cancel_button);
  EXPECT_EQ((*audit_button)[1], (*ok_button)[1]);
  EXPECT_LT((*audit_button)[2].get<double>(), (*cancel_button)[0].get<double>());
  EXPECT_LT((*cancel_button)[2].get<double>(), (*ok_button)[0].get<double>());

  // A target above the threshold raises the threshold with it; a lower target leaves it.
  const auto type_into = [&](const std::string& field, const std::string& text) {
    click(field);
    ok({"type", "text=\"" + text + "\""});  // quoted, or the number would not be a text
    ok({"key", "key=Enter"});
  };
  type_into("color-ppi", "300");
  EXPECT_EQ(optimizer()["color"]["ppi"], 300.0);
  EXPECT_EQ(optimizer()["color"]["above_ppi"], 300.0);
  type_into("color-ppi", "200");
  EXPECT_EQ(optimizer()["color"]["ppi"], 200.0);
  EXPECT_EQ(optimizer()["color"]["above_ppi"], 300.0);
  type_into("color-above", "5000");
  EXPECT_EQ(optimizer()["color"]["above_ppi"], 2400.0);
  EXPECT_EQ(optimizer()["gray"]["ppi"], 150.0);
  // Dragging a target moves it one ppi per point.
  const auto gray_ppi = widget_rect("gray-ppi");
  ASSERT_TRUE(gray_ppi.has_value());
  const double x = ((*gray_ppi)[0].get<double>() + (*gray_ppi)[2].get<double>()) / 2;
  const double y = ((*gray_ppi)[1].get<double>() + (*gray_ppi)[3].get<double>()) / 2;
  ok({"drag", "from=" + json({x, y}).dump(), "to=" + json({x + 20, y}).dump(), "steps=5"});
  EXPECT_EQ(optimizer()["gray"]["ppi"], 170.0);
  ok({"drag", "from=" + json({x, y}).dump(), "to=" + json({x - 20, y}).dump(), "steps=5"});
  EXPECT_EQ(optimizer()["gray"]["ppi"], 150.0);

  // High for grayscale images, then ZIP: the quality box goes; back to JPEG it shows High again.
  const auto closed_text = [&](const std::string& name) {
    const json found = ok({"inspect", "query=" + name});
    for (const json& w : found["widgets"]) {
      if (w.value("label", "") == name) return w.value("value", json("(no value)"));
    }
    return json();
  };
  click("gray-quality");
  click("High");
  EXPECT_EQ(optimizer()["gray"]["quality"], 80);
  EXPECT_EQ(closed_text("gray-quality"), "High");
  EXPECT_EQ(closed_text("color-quality"), "Medium");
  click("gray-compression");
  click("ZIP");
  EXPECT_EQ(optimizer()["gray"]["compression"], "ZIP");
  EXPECT_TRUE(closed_text("gray-quality").is_null()) << "the quality box stayed";
  click("gray-compression");
  click("JPEG");
  EXPECT_EQ(optimizer()["gray"]["compression"], "JPEG");
  EXPECT_EQ(optimizer()["gray"]["quality"], 80);
  EXPECT_EQ(closed_text("gray-quality"), "High");
  click("gray-compression");
  click("ZIP");
  EXPECT_EQ(optimizer()["gray"]["compression"], "ZIP");
  EXPECT_EQ(shown("Medium"), 1u);

  // Escape closes without starting anything; the options stay for the next opening.
  ok({"key", "key=Escape"});
  EXPECT_TRUE(state_when([](const json& s) { return s["dialog"].is_null(); }, "Escape left the dialog open")["progress"]
                  .is_null());
  command("optimize.advanced");
  dialog_is("Optimize");
  EXPECT_EQ(optimizer()["gray"]["compression"], "ZIP");
  EXPECT_EQ(optimizer()["color"]["ppi"], 200.0);

  click("Discard User Data");
  click("Discard document information and metadata");
  click("Discard hidden text");
  click("Discard hidden text");
  EXPECT_EQ(optimizer()["discard"], json::array({"metadata"}));
  click("Clean Up");
  const json always = ok({"inspect", "query=Compress document structure"})["widgets"];
  ASSERT_EQ(always.size(), 1u);
  EXPECT_EQ(always[0]["enabled"], false);

  // The audit's figures are the tool's, and OK returns to the optimizer on the same tab. The
  // panels behind the dialog have buttons of their own named like some kinds.
  const std::vector<std::string> kinds = {"Images",
                                          "Content Streams",
                                          "Fonts",
                                          "X Object Forms",
                                          "Structure Info",
                                          "Bookmarks",
                                          "Thumbnails",
                                          "Comments",
                                          "Forms",
                                          "Named Destinations",
                                          "Color Spaces",
                                          "Shadings",
                                          "Patterns (graphics objects)",
                                          "Extended Graphics States",
                                          "Embedded Files",
                                          "Document Overhead"};
  std::vector<std::size_t> behind;
  for (const std::string& kind : kinds) behind.push_back(labelled(kind));
  --behind[0];  // the optimizer's own "Images" tab goes with it
  const std::size_t totals_behind = labelled("Total");
  click("Audit space usage\u2026");
  dialog_is("AuditSpace");
  const auto outputs = run_tools(json::array({{{"tool", "doc_open"}, {"args", {{"path", input.string()}}}},
                                              {{"tool", "doc_audit_space"}, {"args", {{"doc", 1}}}}}));
  ASSERT_EQ(outputs.size(), 2u);
  const json audit = optimizer()["space_audit"];
  const json& categories = outputs[1]["categories"];
  ASSERT_EQ(audit.size(), 16u);
  ASSERT_EQ(categories.size(), 16u);
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(audit[i]["bytes"], categories[i]["bytes"]) << i;
    total += audit[i]["bytes"].get<std::uint64_t>();
    // Only a kind with bytes has its row.
    EXPECT_EQ(audit[i]["category"], kinds[i]);
    EXPECT_EQ(labelled(kinds[i]), behind[i] + (audit[i]["bytes"] == 0 ? 0 : 1)) << kinds[i];
  }
  EXPECT_EQ(audit[0]["bytes"].get<std::uint64_t>() > 0, true);
  EXPECT_EQ(labelled("Total"), totals_behind + 1);
  EXPECT_GE(labelled(std::to_string(total)), 1u);
  EXPECT_GE(labelled("100.00%"), 1u);
  {
    // The dialog is drawn after the panels: the last widget of a label is the dialog's.
    const auto last_rect = [this](const std::string& label) {
      json found = json::array({0, 0, 0, 0});
      const json shown = ok({"inspect", "query=" + label});
      for (const json& w : shown["widgets"]) {
        if (w.value("label", "") == label && w.contains("rect")) found = w["rect"];
      }
      return found;
    };
    const auto right = [](const json& r) { return r[2].get<double>(); };
    // The headings stand at the left of their columns, the figures at the right.
    const json bytes = last_rect("Bytes");
    // The table starts 8 points under the title, the toolkit's spacing included.
    EXPECT_NEAR(last_rect("Description")[1].get<double>() - last_rect("Space Audit")[3].get<double>(), 8, 1);
    EXPECT_LT(right(bytes), right(last_rect(std::to_string(total))) - 5);
    EXPECT_LT(right(last_rect("Percentage")), right(last_rect("100.00%")) - 5);
    // Neighbouring rows take different fills.
    std::vector<json> rows;
    for (std::size_t i = 0; i < 16 && rows.size() < 2; ++i) {
      if (audit[i]["bytes"] != 0) rows.push_back(last_rect(kinds[i]));
    }
    ASSERT_EQ(rows.size(), 2u);
    const ui::testing::Picture picture = take_screenshot("audit.png");
    const int x = static_cast<int>(bytes[0].get<double>()) - 16;
    const auto fill = [&](const json& r) {
      return picture.at(x, static_cast<int>((r[1].get<double>() + r[3].get<double>()) / 2));
    };
    const auto a = fill(rows[0]);
    const auto b = fill(rows[1]);
    int differ = 0;
    for (int c = 0; c < 3; ++c) differ = std::max(differ, std::abs(int(a[c]) - int(b[c])));
    EXPECT_GE(differ, 6) << "the rows are not striped";
    // The total is drawn in the bold face: its "%" carries more ink than the same sign ending a
    // plain row's percentage.
    json plain_percent;
    const json listed = ok({"inspect", "query=%"})["widgets"];
    for (const json& w : listed) {
      const std::string label = w.value("label", "");
      if (w.value("role", "") == "Label" && label.ends_with('%') && label.find('.') != std::string::npos &&
          label != "100.00%")
        plain_percent = w["rect"];
    }
    ASSERT_FALSE(plain_percent.is_null());
    const auto percent_sign = [&](const json& r) {
      const auto glyphs =
          ui::testing::glyph_inks(picture, static_cast<int>(r[0].get<double>()), static_cast<int>(r[1].get<double>()),
                                  static_cast<int>(r[2].get<double>()) + 1, static_cast<int>(r[3].get<double>()));
      EXPECT_FALSE(glyphs.empty());
      return glyphs.empty() ? ui::testing::GlyphInk{} : glyphs.back();
    };
    const auto strong = percent_sign(last_rect("100.00%"));
    const auto plain = percent_sign(plain_percent);
    EXPECT_GT(plain.ink, 0);
    EXPECT_GT(static_cast<double>(strong.ink), 1.15 * static_cast<double>(plain.ink))
        << "the total's % holds " << strong.ink << ", a plain row's " << plain.ink;
  }
  click("OK");
  dialog_is("Optimize");
  EXPECT_EQ(optimizer()["tab"], "Clean Up");

  // OK: the copy is the one the tool writes with the same options.
  const fs::path ours = scratch_.path() / "report.final (optimized).pdf";
  answer(ours);
  click("OK");
  const std::string notice = notice_starting("Saved ");
  ASSERT_TRUE(fs::exists(ours));
  expect_qpdf_clean(ours);
  EXPECT_EQ(asked(), "save_file\t\tPDF: pdf\treport.final (optimized).pdf\n");
  const fs::path theirs = scratch_.path() / "tool.pdf";
  const auto optimized = run_tools(json::array({{{"tool", "doc_open"}, {"args", {{"path", input.string()}}}},
                                                {{"tool", "doc_optimize"},
                                                 {"args",
                                                  {{"doc", 1},
                                                   {"path", theirs.string()},
                                                   {"color", {{"ppi", 200}, {"above_ppi", 2400}}},
                                                   {"gray", {{"compression", "zip"}}},
                                                   {"discard", {"metadata"}}}}}}));
  ASSERT_EQ(optimized.size(), 2u);
  const json& report = optimized[1];
  expect_same_copy(ours, theirs, report["bytes_after"].get<std::uint64_t>());
  ASSERT_EQ(image_list(ours).size(), 1u);
  EXPECT_NE(image_list(ours)[0].find("image"), std::string::npos);
  EXPECT_NE(image_list(ours)[0].find(" 150 150 "), std::string::npos) << image_list(ours)[0];
  // The detail names the image and the discarded metadata, as the tool counted them.
  std::uint64_t discarded = 0;
  for (const json& entry : report["discarded"]) discarded += entry["count"].get<std::uint64_t>();
  ASSERT_GT(discarded, 0u);
  EXPECT_EQ(report["images_resampled"], 1u);
  engine::OptimizeOutcome counted;
  counted.report.images_resampled = report["images_resampled"].get<std::uint64_t>();
  counted.report.images_recompressed = report["images_recompressed"].get<std::uint64_t>();
  counted.removed = {{redact::HiddenInfoCategory::Metadata, discarded}};
  EXPECT_EQ(notice, optimized_copy_notice(ours.string(), report["bytes_before"].get<std::uint64_t>(),
                                          fs::file_size(ours), optimize_detail_text(counted)));
  EXPECT_TRUE(ok({"state"})["dialog"].is_null());
}

// Reached the way a person does: the tools panel's Compress a PDF, then Reduce file size. The
// copy the window itself reduced gets no smaller the second time; that copy is still saved as
// the optimiser wrote it, and the status line gives its sizes as they are, 0 or a negative
// percentage, with no detail.
// In another interface language the audit's rows name their kinds in it: no row keeps the
// English name of its kind.
// The tab row stays where it is whichever tab is shown, so a click where a tab was a moment ago
// still chooses it.
TEST_F(OptimizeDialogs, TheTabsStayUnderThePointerWhicheverTabIsShown) {
  open(write("tabs.pdf", ramp_pdf(1, 100)));
  command("optimize.advanced");
  dialog_is("Optimize");
  const auto first = widget_rect("Clean Up");
  ASSERT_TRUE(first.has_value());
  for (const char* tab : {"Discard Objects", "Discard User Data", "Clean Up", "Images", "Discard User Data"}) {
    SCOPED_TRACE(tab);
    const auto rect = widget_rect(tab);
    ASSERT_TRUE(rect.has_value());
    press(tab);
    state_when([&](const json& s) { return s["optimize"]["tab"] == tab; }, "the click missed the tab");
    // The dialog settles over a few frames; it must settle where it was (a point of rounding aside).
    const auto same_place = [&](const std::optional<json>& now) {
      if (!now) return false;
      for (std::size_t i = 0; i < 4; ++i) {
        if (std::abs((*now)[i].get<double>() - (*first)[i].get<double>()) > 1) return false;
      }
      return true;
    };
    std::optional<json> now;
    for (int i = 0; i < 20 && !same_place(now); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      now = widget_rect("Clean Up");
    }
    EXPECT_TRUE(same_place(now)) << (now ? now->dump() : "gone") << " was " << first->dump();
  }
}

TEST_F(OptimizeDialogs, TheSpaceAuditNamesItsKindsInTheInterfaceLanguage) {
  open(write("report.pdf", ramp_pdf(1, 400)));
  ok({"set", "key=language", "value=\"de\""});
  command("optimize.advanced");
  dialog_is("Optimize");
  click("Speichernutzung pr\u00fcfen\u2026");
  dialog_is("AuditSpace");
  const json audit = optimizer()["space_audit"];
  ASSERT_EQ(audit.size(), 16u);
  std::size_t rows = 0;
  for (const json& row : audit) {
    if (row["bytes"] == 0) continue;
    ++rows;
    EXPECT_EQ(labelled(row["category"].get<std::string>()), 0u) << row["category"];
  }
  EXPECT_GE(rows, 3u);
  EXPECT_EQ(labelled("Inhaltsstreams"), 1u);
  EXPECT_EQ(labelled("Dokument-Overhead"), 1u);
}

TEST_F(OptimizeDialogs, ACopyThatIsNotSmallerIsSavedWithItsOwnSizes) {
  open(write("scan.pdf", ramp_pdf(1, 300)));
  const fs::path tight = scratch_.path() / "scan (reduced).pdf";
  answer(tight);
  click("Compress a PDF");
  click("Reduce file size");
  const std::string first = notice_starting("Saved ");
  ASSERT_TRUE(fs::exists(tight)) << first;

  open(tight);
  const fs::path again = scratch_.path() / "scan (reduced) (reduced).pdf";
  answer(again);
  click("Reduce file size");
  const std::string notice = state_when(
      [&](const json& s) {
        return s["notice"].is_string() && s["notice"].get<std::string>().starts_with("Saved " + again.string());
      },
      "the second copy was never saved")["notice"];
  ASSERT_TRUE(fs::exists(again)) << notice;
  EXPECT_GE(fs::file_size(again), fs::file_size(tight));
  EXPECT_EQ(notice, optimized_copy_notice(again.string(), fs::file_size(tight), fs::file_size(again), ""));
  EXPECT_EQ(notice.find("% smaller)") + 10, notice.size()) << notice;
  EXPECT_EQ(ok({"state"})["documents"][1]["dirty"], false);
}

// Each image of the job takes half a second, so that the test acts while the job runs on a fast
// machine as on a slow one.
class PacedOptimizeDialogs : public OptimizeDialogs {
 protected:
  void SetUp() override {
    start_window({{"QUIRELET_DIALOG_ANSWERS", (scratch_.path() / "answers.txt").string()},
                  {"QUIRELET_JOB_STEP_SECONDS", "0.5"}});
  }
};

TEST_F(PacedOptimizeDialogs, CancellingLeavesTheDocumentAndTheDiskAsTheyWere) {
  const fs::path input = write("big.pdf", heavy_pdf(20));
  open(input);
  const fs::path target = scratch_.path() / "big (reduced).pdf";
  answer(target);
  command("optimize.reduce");
  const json running = ok({"state"});
  ASSERT_TRUE(running["progress"].is_object()) << "the job ended before it could be cancelled";
  EXPECT_EQ(running["progress"]["label"].get<std::string>().rfind("Optimizing\u2026", 0), 0u);
  // Assistive tools see the card's bar as a progress indicator of the job holding its percentage.
  const json bars = ok({"inspect", "role=ProgressIndicator"})["widgets"];
  ASSERT_EQ(bars.size(), 1u) << "the progress card has no progress indicator";
  const json& bar = bars[0];
  EXPECT_EQ(bar.value("label", "").rfind("Optimizing\u2026", 0), 0u) << bar.dump();
  const double percent = std::stod(bar.value("value", "-1"));
  EXPECT_GE(percent, 0);
  EXPECT_LE(percent, 100);
  EXPECT_EQ(bar["clickable"], false);
  // A second start while one runs is refused.
  command("optimize.reduce");
  EXPECT_EQ(ok({"state"})["notice"], "Optimization is already running");
  // The card ends 28 points above the window's bottom edge and the notice 10 points above it.
  {
    const auto area = [&](const std::string& name) {
      const json found = ok({"inspect", "query=" + name});
      for (const json& w : found["widgets"]) {
        if (w.value("label", "") == name) return w["rect"];
      }
      ADD_FAILURE() << "no area " << name;
      return json::array({0, 0, 0, 0});
    };
    const double height = ok({"state"})["chrome"]["window"]["size"][1].get<double>();
    const json card = area("job_progress");
    EXPECT_DOUBLE_EQ(card[3].get<double>(), height - 28) << card.dump();
    EXPECT_DOUBLE_EQ(area("status_notice")[3].get<double>(), card[1].get<double>() - 10);
  }
  click("Cancel");
  // Until the job reaches its next image the card says so and offers no second Cancel.
  if (const json card = ok({"state"})["progress"]; card.is_object()) {
    EXPECT_EQ(card["label"], "Cancelling\u2026");
    EXPECT_EQ(card["cancellable"], false);
  }
  EXPECT_EQ(notice_starting("Optimization cancelled"), "Optimization cancelled");
  const json state = ok({"state"});
  EXPECT_TRUE(state["progress"].is_null());
  EXPECT_EQ(state["documents"][0]["dirty"], false);
  EXPECT_FALSE(fs::exists(target));
  // No save dialog was ever asked for.
  EXPECT_FALSE(fs::exists(scratch_.path() / "answers.txt.asked"));
}

// The paced job seen as a driving script sees it, without the window's own details.
class PacedOptimizeScript : public OptimizeDialogs {
 protected:
  void SetUp() override {
    start_window({{"QUIRELET_DIALOG_ANSWERS", (scratch_.path() / "answers.txt").string()},
                  {"QUIRELET_JOB_STEP_SECONDS", "0.5"},
                  {"QUIRELET_STATE_DETAILS", "0"}});
  }
};

// While the job runs, a script's report gives its progress text and fraction and nothing more.
TEST_F(PacedOptimizeScript, TheProgressOfTheJobHoldsItsLabelAndFraction) {
  open(write("big.pdf", heavy_pdf(20)));
  answer(scratch_.path() / "big (reduced).pdf");
  command("optimize.reduce");
  const json progress = ok({"state"})["progress"];
  ASSERT_TRUE(progress.is_object()) << "the job ended before its progress was read";
  std::vector<std::string> names;
  for (const auto& [name, value] : progress.items()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"fraction", "label"})) << progress.dump();
  EXPECT_EQ(progress["label"].get<std::string>().rfind("Optimizing\u2026", 0), 0u);
  click("Cancel");
  EXPECT_EQ(notice_starting("Optimization cancelled"), "Optimization cancelled");
}

TEST_F(OptimizeDialogs, PdfAVerifiesConvertsAndListsWhatTheToolFinds) {
  const fs::path input = write("plain.pdf", ramp_pdf(1, 100));
  open(input);
  command("standards.pdfa");
  dialog_is("PdfA");
  EXPECT_EQ(shown("Declared conformance: none"), 1u);
  EXPECT_EQ(shown("Output intent:"), 0u);
  EXPECT_EQ(shown("Verify to see what the document needs."), 1u);

  const auto issues_of = [](const json& findings) {
    json list = json::array();
    for (const json& finding : findings) list.push_back({finding["clause"], finding["message"], finding["page"]});
    return list;
  };
  click("Verify");
  const json before = optimizer()["pdfa"]["findings"];
  ASSERT_TRUE(before.is_array());
  const auto verified = run_tools(json::array({{{"tool", "doc_open"}, {"args", {{"path", input.string()}}}},
                                               {{"tool", "pdfa_verify"}, {"args", {{"doc", 1}}}}}));
  ASSERT_EQ(verified.size(), 2u);
  EXPECT_EQ(issues_of(before), issues_of(verified[1]["issues"]));
  ASSERT_FALSE(before.empty());
  EXPECT_GE(shown("ISO 19005 " + before[0]["clause"].get<std::string>()), 1u);

  // Another level drops the findings; the dialog's level goes to the conversion.
  // The drop-down is named by its caption, in the accessibility tree as on the screen.
  const json level = rect_of_role("Conformance level:", "ComboBox");
  ASSERT_TRUE(level.is_array()) << "no drop-down named by its caption";
  ok({"click", "x=" + std::to_string((level[0].get<double>() + level[2].get<double>()) / 2),
      "y=" + std::to_string((level[1].get<double>() + level[3].get<double>()) / 2)});
  click("PDF/A-3b");
  EXPECT_EQ(optimizer()["pdfa"]["level"], "PDF/A-3b");
  EXPECT_TRUE(optimizer()["pdfa"]["findings"].is_null());
  EXPECT_EQ(shown("Verify to see what the document needs."), 1u);

  click("Save as PDF/A");
  const json after = state_when([](const json& s) { return s["optimize"]["pdfa"]["findings"].is_array(); },
                                "no findings after the conversion")["optimize"]["pdfa"]["findings"];
  const auto converted = run_tools(json::array({{{"tool", "doc_open"}, {"args", {{"path", input.string()}}}},
                                                {{"tool", "pdfa_convert"}, {"args", {{"doc", 1}, {"level", "3b"}}}}}));
  ASSERT_EQ(converted.size(), 2u);
  EXPECT_EQ(issues_of(after), issues_of(converted[1]["issues"]));
  const std::string expected = after.empty() ? "The document now conforms to PDF/A-3b; save it to keep the changes"
                               : after.size() == 1
                                   ? "Fixed what could be fixed; 1 problem remains"
                                   : "Fixed what could be fixed; " + std::to_string(after.size()) + " problems remain";
  const json state = ok({"state"});
  EXPECT_EQ(state["notice"], expected);
  EXPECT_EQ(state["dialog"], "PdfA");
  EXPECT_EQ(state["documents"][0]["dirty"], true);
  EXPECT_EQ(shown("Declared conformance: PDF/A-3b"), 1u);

  // Saved, the file declares what the tool's conversion declares.
  click("Close");
  const fs::path saved = scratch_.path() / "archived.pdf";
  answer(saved);
  command("file.save_as");
  state_when([&](const json&) { return fs::exists(saved); }, "the document was never saved");
  expect_qpdf_clean(saved);
  const auto reread = run_tools(json::array({{{"tool", "doc_open"}, {"args", {{"path", saved.string()}}}},
                                             {{"tool", "pdfa_verify"}, {"args", {{"doc", 1}, {"level", "3b"}}}}}));
  ASSERT_EQ(reread.size(), 2u);
  EXPECT_EQ(reread[1]["declared"]["pdfa"], "PDF/A-3b");
  EXPECT_EQ(issues_of(reread[1]["issues"]), issues_of(converted[1]["issues"]));

  // Reopening the dialog starts from the prompt again, and one undo reverts the conversion.
  command("standards.pdfa");
  dialog_is("PdfA");
  EXPECT_EQ(shown("Verify to see what the document needs."), 1u);
  click("Close");
  command("edit.undo");
  command("standards.pdfa");
  EXPECT_EQ(shown("Declared conformance: none"), 1u);
}

// A save path set beforehand takes the reduced copy without a dialog.
// The copy also holds the text still being typed into a new text box.
TEST_F(OptimizeDialogs, APresetSavePathTakesTheReducedCopy) {
  const fs::path input = write("scan.pdf", ramp_pdf(1, 300));
  open(input);
  command("edit.text");
  const json page = state_with_page()["active"]["pages_on_screen"][0]["rect"];
  ok({"click", "x=" + std::to_string(page[0].get<double>() + 60), "y=" + std::to_string(page[1].get<double>() + 40)});
  state_when([](const json& s) { return !s["content_edit"]["text_box"].is_null(); }, "no text box opened");
  ok({"type", "text=Alphabet"});
  state_when([](const json& s) { return s["content_edit"]["text_box"].value("text", "") == "Alphabet"; },
             "the typing never reached the box");
  const fs::path out = scratch_.path() / "preset copy.pdf";
  ok({"set", "key=preset-path", "value=" + json(out.string()).dump()});
  command("optimize.reduce");
  notice_starting("Saved ");
  ASSERT_TRUE(fs::exists(out));
  EXPECT_EQ(asked(), "");
  const auto text = testing::run_program({"/usr/bin/pdftotext", out.string(), "-"});
  EXPECT_NE(text.output.find("Alphabet"), std::string::npos) << text.output;
}

}  // namespace
}  // namespace quirelet::gui
