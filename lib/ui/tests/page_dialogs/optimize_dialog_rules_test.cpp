// The optimizer, space audit and PDF/A dialogs' rules without a window: option defaults, quality
// levels, compression and threshold rules, the discard list, audit lines, the job's progress
// texts and result texts, the job itself on a real engine document, and the PDF/A texts.
#include "page_dialogs/optimize_dialog_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>

#include "page_dialogs/optimize_job.hpp"
#include "quirelet/testing/testing.hpp"
#include "review/pdfa_dialog_rules.hpp"

namespace quirelet::gui {
namespace {

using optimize::ImageCompression;
using redact::HiddenInfoCategory;

TEST(OptimizerRules, ReducePresetIsTheFixedChoice) {
  const optimize::OptimizeOptions preset = reduce_file_size_preset();
  for (const optimize::ImageSettings* settings : {&preset.color, &preset.gray}) {
    EXPECT_EQ(settings->ppi, 150);
    // The threshold is one and a half times the target: an image must exceed 225 ppi before it is
    // brought down to 150.
    EXPECT_EQ(settings->above_ppi, 225);
    EXPECT_EQ(settings->compression, ImageCompression::Jpeg);
    EXPECT_EQ(settings->quality, 60);
    EXPECT_TRUE(settings->downsample);
  }
  EXPECT_TRUE(preset.discard_thumbnails);
  EXPECT_TRUE(preset.discard_alternate_images);
  EXPECT_FALSE(preset.discard_tags);
  EXPECT_FALSE(preset.discard_print_settings);
  EXPECT_TRUE(preset.flate_unencoded);
  EXPECT_TRUE(preset.remove_invalid_links);
  EXPECT_TRUE(preset.remove_unreferenced_dests);
  // The dialog starts from the same values, on the Images tab, discarding nothing.
  const OptimizerDialog dialog;
  // Comparing the whole struct means a setting added to the preset but not to the dialog's
  // defaults is noticed here.
  EXPECT_EQ(dialog.optimize_options, preset);
  EXPECT_TRUE(dialog.optimize_discard.empty());
  EXPECT_EQ(dialog.optimizer_tab, OptimizerTab::Images);
}

TEST(OptimizerRules, QualityShowsTheNearestLevelAndTheLowerOnATie) {
  // The pairs sit on both sides of each change of level: 35 is still Minimum, 52 is Low and 53
  // Medium, 70 is Medium and 71 High, 87 is High and 88 Maximum. Values beyond the ends, such as 0
  // and 100, take the end level.
  const std::pair<int, std::string_view> cases[] = {
      {35, "Minimum"}, {53, "Medium"}, {52, "Low"},     {0, "Minimum"},  {25, "Minimum"},  {70, "Medium"},
      {71, "High"},    {87, "High"},   {88, "Maximum"}, {95, "Maximum"}, {100, "Maximum"}, {60, "Medium"},
  };
  for (const auto& [quality, label] : cases) {
    // The function returns an index into kQualityLevels, not a quality, so the label has to be
    // looked up.
    EXPECT_EQ(kQualityLevels[nearest_quality_level(static_cast<std::uint8_t>(quality))].label, label) << quality;
  }
}

TEST(OptimizerRules, EachCompressionModeHasItsOwnLabel) {
  const std::pair<ImageCompression, std::string_view> cases[] = {
      {ImageCompression::Jpeg, "JPEG"}, {ImageCompression::Zip, "ZIP"}, {ImageCompression::Retain, "Retain existing"}};
  for (const auto& [mode, label] : cases) EXPECT_EQ(compression_label(mode), label);
}

TEST(OptimizerRules, TheThresholdFollowsTheTargetUpButNotDown) {
  optimize::ImageSettings settings;
  // Raising the target to 300 pulls the threshold up with it, since a threshold below the target
  // would select images that already have fewer pixels than wanted. Lowering the target to 100
  // leaves the 300 in place.
  settings.ppi = 300;
  keep_threshold_above_target(settings);
  EXPECT_EQ(settings.above_ppi, 300);
  settings.ppi = 100;
  keep_threshold_above_target(settings);
  EXPECT_EQ(settings.above_ppi, 300);
  // Comparisons with NaN are false, so a target that is not a number must leave the threshold as
  // it was rather than spread into it.
  settings.ppi = std::numeric_limits<double>::quiet_NaN();
  keep_threshold_above_target(settings);
  EXPECT_EQ(settings.above_ppi, 300);
}

TEST(OptimizerRules, DiscardBoxesKeepEachCategoryOnceInTheOrderOfLastChecking) {
  std::vector<HiddenInfoCategory> discard;
  set_discarded(discard, HiddenInfoCategory::Bookmarks, true);
  set_discarded(discard, HiddenInfoCategory::Metadata, true);
  // Unchecking removes the entry, and checking again appends it. The list goes from Bookmarks,
  // Metadata to Metadata alone and ends as Metadata, Bookmarks.
  set_discarded(discard, HiddenInfoCategory::Bookmarks, false);
  set_discarded(discard, HiddenInfoCategory::Comments, false);  // not there: nothing happens
  set_discarded(discard, HiddenInfoCategory::Bookmarks, true);
  EXPECT_EQ(discard, (std::vector{HiddenInfoCategory::Metadata, HiddenInfoCategory::Bookmarks}));
  EXPECT_TRUE(is_discarded(discard, HiddenInfoCategory::Bookmarks));
  EXPECT_FALSE(is_discarded(discard, HiddenInfoCategory::Comments));
  // Every category has exactly one box over the two tabs.
  std::vector<HiddenInfoCategory> boxed;
  for (const DiscardBox& box : kDiscardObjectBoxes) boxed.push_back(box.category);
  for (const DiscardBox& box : kDiscardUserDataBoxes) boxed.push_back(box.category);
  // Sorting takes out the order of the boxes on the tabs. A category with two boxes or none then
  // shows up as a difference, provided kAllHiddenInfoCategories itself is in ascending order.
  std::ranges::sort(boxed);
  EXPECT_EQ(boxed, std::vector(redact::kAllHiddenInfoCategories.begin(), redact::kAllHiddenInfoCategories.end()));
}

TEST(SpaceAuditRules, EmptyKindsHaveNoLineButTheTotalAddsEveryRowAndReadsAHundred) {
  using optimize::SpaceCategory;
  // The percentages add up to about 99.97, not 100, so a total made by summing them would fail
  // below. The last row has 1 byte and rounds to 0.00%, yet keeps its line: a row is dropped for
  // having no bytes, not for a small share.
  const std::vector<optimize::SpaceAuditRow> rows = {
      {2000, 66.666666, SpaceCategory::Images},
      {0, 0, SpaceCategory::ContentStreams},
      {1000, 33.3, SpaceCategory::Patterns},
      {1, 0.004, SpaceCategory::DocumentOverhead},
  };
  const std::vector<AuditLine> lines = audit_lines(rows);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].label, "Images");
  EXPECT_EQ(lines[0].bytes, "2000");
  EXPECT_EQ(lines[0].percent, "66.67%");
  EXPECT_EQ(lines[1].label, "Patterns (graphics objects)");
  EXPECT_EQ(lines[1].percent, "33.30%");
  EXPECT_EQ(lines[2].percent, "0.00%");
  const AuditLine total = audit_total_line(rows);
  // 2000 + 0 + 1000 + 1 bytes; the total is taken over the rows, not over the lines shown.
  EXPECT_EQ(total.bytes, "3001");
  EXPECT_EQ(total.percent, "100.00%");
  // No document when the audit ran: the total alone, 0 bytes.
  EXPECT_TRUE(audit_lines({}).empty());
  EXPECT_EQ(audit_total_line({}).bytes, "0");
  EXPECT_EQ(audit_total_line({}).percent, "100.00%");
}

TEST(OptimizeJobTexts, StagesShowTheirTextAndFraction) {
  struct Case {
    engine::OptimizeProgress progress;
    const char* text;
    float fraction;
  };
  // Image work fills the bar from 0.05 to 0.8, so 5 of 10 gives 0.05 + 0.75 * 0.5 = 0.425. The
  // text names the image being worked on, one more than those done, held at the total: 5 done
  // reads 6, while 10 or 12 done read 10. A total of 0 counts as finished and reads 1 of 1, with
  // no division by zero.
  const Case cases[] = {
      {{0, 0, 0}, "Optimizing\u2026 removing user data", 0.0F},
      {{1, 0, 0}, "Optimizing\u2026 image 1 of 1", 0.8F},
      {{1, 0, 10}, "Optimizing\u2026 image 1 of 10", 0.05F},
      {{1, 5, 10}, "Optimizing\u2026 image 6 of 10", 0.425F},
      {{1, 10, 10}, "Optimizing\u2026 image 10 of 10", 0.8F},
      {{1, 12, 10}, "Optimizing\u2026 image 10 of 10", 0.8F},
      {{2, 0, 0}, "Optimizing\u2026 cleaning up", 0.8F},
      {{3, 0, 0}, "Optimizing\u2026 merging identical objects", 0.85F},
      {{4, 0, 0}, "Optimizing\u2026 writing the copy", 0.9F},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(optimize_stage_text(c.progress), c.text);
    // The fractions are floats, so they are compared within a tolerance rather than exactly.
    EXPECT_NEAR(optimize_stage_fraction(c.progress), c.fraction, 1e-6) << c.text;
  }
}

TEST(OptimizeJobTexts, DetailSizesShareAndName) {
  engine::OptimizeOutcome outcome;
  EXPECT_EQ(optimize_detail_text(outcome), "");
  outcome.report.images_resampled = 3;
  outcome.report.images_recompressed = 1;
  outcome.removed = {{HiddenInfoCategory::Metadata, 1}, {HiddenInfoCategory::Bookmarks, 1}};
  // Resampled and recompressed images are added together, 3 + 1 = 4. A part whose count is zero is
  // left out, as the next cases show.
  EXPECT_EQ(optimize_detail_text(outcome), "; 4 images optimized, 2 items discarded");
  outcome.report = {};
  outcome.report.images_recompressed = 1;
  outcome.removed.clear();
  EXPECT_EQ(optimize_detail_text(outcome), "; 1 image optimized");
  outcome.report = {};
  outcome.removed = {{HiddenInfoCategory::Comments, 1}};
  EXPECT_EQ(optimize_detail_text(outcome), "; 1 item discarded");

  // The unit is picked from the byte count before rounding, so 1048575 stays in KB and reads
  // 1024.0 KB, one byte short of 1.0 MB. In the last entry, 104858 bytes are just over a tenth of
  // a megabyte.
  const std::pair<std::uint64_t, const char*> sizes[] = {{0, "0 bytes"},
                                                         {1023, "1023 bytes"},
                                                         {1024, "1.0 KB"},
                                                         {1536, "1.5 KB"},
                                                         {1048575, "1024.0 KB"},
                                                         {1048576, "1.0 MB"},
                                                         {5 * 1048576 + 104858, "5.1 MB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(size_text(bytes), text) << bytes;

  EXPECT_EQ(smaller_percent(1000, 1000), 0);
  EXPECT_EQ(smaller_percent(1000, 250), 75);
  // A copy that grew gives a negative percentage: (1000 - 1100) / 1000 is -10. A size of 0 before
  // is a case of its own, as it cannot be divided by.
  EXPECT_EQ(smaller_percent(1000, 1100), -10);
  EXPECT_EQ(smaller_percent(0, 0), 100);

  // Just the final .pdf is taken off, so other dots in the name stay. A name without the extension
  // gets one.
  EXPECT_EQ(optimized_copy_name("report.final.pdf", "optimized"), "report.final (optimized).pdf");
  EXPECT_EQ(optimized_copy_name("scan", "reduced"), "scan (reduced).pdf");
  EXPECT_EQ(optimized_copy_notice("/tmp/a.pdf", 2048, 1024, "; 1 image optimized"),
            "Saved /tmp/a.pdf: 2.0 KB \u2192 1.0 KB (50% smaller); 1 image optimized");
}

// One page drawing a 300 x 300 gray ramp one inch wide: 300 ppi, above the threshold.
std::string ramp_document() {
  std::string pixels;
  // The largest value is 598 * 255 / 600 = 254, so each sample fits in one byte. The 90000 samples
  // match the width and height declared below at 8 bits each.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) pixels.push_back(static_cast<char>((x + y) * 255 / 600));
  // The references rely on objects being numbered in the order they are added: 1 catalog, 2 page
  // tree, 3 page, 4 page content, 5 image. Adding one in between means changing them.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /XObject << /Im 5 0 R >> >> >>");
  // The matrix scales the image to 72 x 72 points, which is one inch, so its 300 pixels become 300
  // ppi. That is above the preset's 225, so the image gets resampled.
  pdf.add_stream("", "q 72 0 0 72 72 600 cm /Im Do Q");
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 300 /Height 300 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 pixels);
  return pdf.build("/Root 1 0 R");
}

class OptimizeJobRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto opened =
        engine_.open_bytes("ramp.pdf", base::SharedBytes(testing::byte_vector(ramp_document())), std::nullopt);
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on id_
    // naming an open document.
    ASSERT_TRUE(opened);
    id_ = *opened;
  }
  engine::Engine engine_;
  std::uint64_t id_ = 0;
};

TEST_F(OptimizeJobRun, TheJobLeavesASmallerCopyAndTheLastStageInItsState) {
  auto request = engine::optimization_job(engine_, id_, reduce_file_size_preset(), {});
  ASSERT_TRUE(request);
  OptimizeJobState state;
  run_optimize_job(std::move(*request), state);
  ASSERT_TRUE(state.result.has_value());
  // The result has two layers: the optional is filled once the job has ended, and the value inside
  // it is either the outcome or an error. Both must be checked before the outcome is read.
  ASSERT_TRUE(state.result->has_value()) << state.result->error().describe();
  EXPECT_LT((*state.result)->bytes.size(), engine_.find(id_)->file_bytes.size());
  EXPECT_EQ((*state.result)->report.images_resampled, 1u);
  // Stage 4 is writing the copy; the state keeps the last report after the job has ended.
  EXPECT_EQ(state.progress.stage, 4u);
}

TEST_F(OptimizeJobRun, ACancelStopsAtTheNextStageAndTheDocumentStaysAsItWas) {
  const std::size_t before = engine_.find(id_)->file_bytes.size();
  auto request = engine::optimization_job(engine_, id_, reduce_file_size_preset(), {});
  ASSERT_TRUE(request);
  OptimizeJobState state;
  // The request is set before the job runs, which makes the stopping point certain instead of a
  // matter of timing.
  state.cancel_requested = true;
  // The return value tells the job whether to go on. The stage is recorded even when the answer is
  // to stop.
  EXPECT_FALSE(report_optimize_progress(state, {2, 0, 0}));
  EXPECT_EQ(state.progress.stage, 2u);
  run_optimize_job(std::move(*request), state);
  ASSERT_TRUE(state.result.has_value());
  ASSERT_FALSE(state.result->has_value());
  EXPECT_TRUE(std::holds_alternative<engine::EngineError::Cancelled>(state.result->error().kind()));
  // The 2 from the direct call above has been replaced by 0, so the job made its first report, was
  // told to stop and went no further.
  EXPECT_EQ(state.progress.stage, 0u);
  EXPECT_EQ(engine_.find(id_)->file_bytes.size(), before);
  EXPECT_FALSE(engine_.find(id_)->modified);
}

TEST_F(OptimizeJobRun, TheThreadedJobReportsThroughItsStateAndWakes) {
  auto request = engine::optimization_job(engine_, id_, reduce_file_size_preset(), {});
  ASSERT_TRUE(request);
  auto state = std::make_shared<OptimizeJobState>();
  // The state and the promise are shared with the callback and the job. If the wait below times
  // out and the test returns, a thread still running has not lost the objects it uses.
  auto woken = std::make_shared<std::promise<void>>();
  std::future<void> done = woken->get_future();
  // set_value() throws when called a second time, so the job may wake its owner just once.
  ASSERT_TRUE(launch_optimize_job(std::move(*request), state, [woken] { woken->set_value(); }));
  ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  // The state is shared with the job's thread, so the result is read under its mutex.
  const std::lock_guard lock(state->mutex);
  ASSERT_TRUE(state->result.has_value());
  EXPECT_TRUE(state->result->has_value());
}

TEST(PdfARules, DeclarationFindingsAndNotices) {
  preflight::ConformanceIds ids;
  EXPECT_EQ(declared_conformance(ids), std::nullopt);
  EXPECT_EQ(output_intent_list(ids), std::nullopt);
  ids.pdfa = std::pair<std::uint8_t, std::string>{3, "A"};
  EXPECT_EQ(declared_conformance(ids), "PDF/A-3a");
  // A part number without a conformance letter does not count as a declaration. With one, the
  // letter is shown in lower case: 3 and A give PDF/A-3a.
  ids.pdfa = std::pair<std::uint8_t, std::string>{2, ""};
  EXPECT_EQ(declared_conformance(ids), std::nullopt);
  ids.output_intents = {"sRGB IEC61966-2.1", "FOGRA39"};
  EXPECT_EQ(output_intent_list(ids), "sRGB IEC61966-2.1, FOGRA39");

  // The page is an index, so 0 reads as page 1. The last field marks a finding as fixable, and the
  // second line adds its remark when that is false.
  const preflight::PdfaFinding on_page{"6.2.4.3", "Device colour without an output intent", 0, true};
  const preflight::PdfaFinding document{"6.6.2.1", "No XMP metadata", std::nullopt, false};
  EXPECT_EQ(finding_first_line(on_page), "Device colour without an output intent (page 1)");
  EXPECT_EQ(finding_second_line(on_page), "ISO 19005 6.2.4.3");
  EXPECT_EQ(finding_first_line(document), "No XMP metadata");
  EXPECT_EQ(finding_second_line(document), "ISO 19005 6.6.2.1  \u00b7 not fixable here");

  PdfAState state;
  // A new state has level A2b and no findings, and having none reads as conforming.
  EXPECT_EQ(pdfa_conversion_notice(state), "The document now conforms to PDF/A-2b; save it to keep the changes");
  state.findings = preflight::PdfaReport{document};
  EXPECT_EQ(pdfa_conversion_notice(state), "Fixed what could be fixed; 1 problem remains");
  state.findings->push_back(on_page);
  EXPECT_EQ(pdfa_conversion_notice(state), "Fixed what could be fixed; 2 problems remain");
  // Choosing the same level keeps the findings; another level drops them.
  choose_pdfa_level(state, PdfALevel::A2b);
  EXPECT_TRUE(state.findings.has_value());
  choose_pdfa_level(state, PdfALevel::A3b);
  // Findings belong to the level they were made for, so another level must drop them. The notice
  // then reads as conforming again, because it goes by the findings and the level alone.
  EXPECT_FALSE(state.findings.has_value());
  EXPECT_EQ(pdfa_conversion_notice(state), "The document now conforms to PDF/A-3b; save it to keep the changes");
}

}  // namespace
}  // namespace quirelet::gui
