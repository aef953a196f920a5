/*
 * Optimizes a document in a fixed order: it finds the pages and the catalog, measures how large
 * images are drawn, passes that map to the image stage, then runs the cleaning passes the options
 * switch on. One report collects the results and is returned only when every step succeeds. The
 * document is edited in place, so a failing pass leaves the edits of earlier ones behind.
 */
#include "quirelet/optimize/optimize.hpp"

#include "quirelet/annot/page_annots.hpp"
#include "quirelet/optimize/images.hpp"
#include "quirelet/optimize/passes.hpp"
#include "quirelet/optimize/placements.hpp"

namespace quirelet::optimize {
namespace {

OptimizeError cos_failure(cos::CosError error) {
  return OptimizeError{OptimizeError::Cos{std::move(error)}};
}
OptimizeError cancelled() {
  return OptimizeError{OptimizeError::Cancelled{}};
}

// The passes after the image stage; none of them can be cancelled.
std::expected<void, cos::CosError> run_passes(cos::CosDocument& document, const OptimizeOptions& options,
                                              const PageIds& pages, cos::ObjectId catalog, OptimizeReport& report) {
  if (options.discard_thumbnails) {
    auto removed = discard_thumbnails(document, pages);
    if (!removed) return std::unexpected(removed.error());
    report.thumbnails = *removed;
  }
  if (options.discard_alternate_images) report.alternate_images = discard_alternate_images(document);
  if (options.discard_tags) {
    auto removed = discard_tags(document, catalog, pages);
    if (!removed) return std::unexpected(removed.error());
    report.tags_removed = *removed;
  }
  if (options.discard_print_settings) {
    auto removed = discard_print_settings(document, catalog);
    if (!removed) return std::unexpected(removed.error());
    report.print_settings = *removed;
  }
  if (options.remove_invalid_links) {
    auto cleaned = remove_invalid_links(document, pages);
    if (!cleaned) return std::unexpected(cleaned.error());
    report.invalid_links = cleaned->links;
    report.invalid_bookmarks = cleaned->bookmarks;
  }
  // Follows the link pass because it scans the objects as they now stand: a name which that pass
  // took out no longer keeps its destination.
  if (options.remove_unreferenced_dests) {
    auto removed = remove_unreferenced_destinations(document);
    if (!removed) return std::unexpected(removed.error());
    report.unreferenced_dests = *removed;
  }
  if (options.flate_unencoded) report.streams_compressed = flate_unencoded(document);
  return {};
}

}  // namespace

std::expected<OptimizeReport, OptimizeError> optimize_document(
    cos::CosDocument& document, const OptimizeOptions& options,
    const std::function<bool(const OptimizeProgress&)>& progress) {
  const auto pages = annot::annot_list_page_ids(document);
  const auto catalog = document.root_id();
  // Either failure is reported as NoPageTree; the underlying error is not passed on.
  if (!pages || !catalog) return std::unexpected(OptimizeError{OptimizeError::NoPageTree{}});
  OptimizeReport report;
  // Measured ahead of the image stage, so the resolutions come from each image's Width and Height
  // as they were on entry.
  const ImagePlacementMap placements = measure_image_placements(document, *pages);
  if (auto images = run_image_stage(document, placements, options, report, progress); !images)
    return std::unexpected(images.error());
  // The last point at which the caller can stop the run, by returning false.
  if (!progress(CleaningUp{})) return std::unexpected(cancelled());
  if (auto passes = run_passes(document, options, *pages, *catalog, report); !passes)
    return std::unexpected(cos_failure(passes.error()));
  return report;
}

}  // namespace quirelet::optimize
