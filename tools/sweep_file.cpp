// quirelet-sweep-file: runs one PDF file through every reader of the engine and reports, per
// stage, whether it passed or failed with one of the engine's own errors. A crash, a sanitizer
// report or a hang is the caller's to see: this program only ever exits 0 (all stages ran, each
// passed or failed cleanly) or 2 (bad arguments, unreadable file).
//
//   quirelet-sweep-file [--password=PW] FILE
//
// Output: one line per stage, "<stage>\t<ok|failed|fault>\t<milliseconds>\t<detail>"; "fault" marks
// a result that is wrong whatever the input (our own output not reading back, say).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/base/log.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/pdf-reader/load.hpp"
#include "quirelet/pdf-interpret/interpreter_settings.hpp"
#include "quirelet/pdf-raster/render_page.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/render/inspection.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
enum class Outcome { Ok, Failed, Fault };

// A stage gives its detail (counts, for the record) or the text of the error it failed with.
struct StageResult {
  Outcome outcome;
  std::string detail;
};

StageResult passed(std::string detail) { return {Outcome::Ok, std::move(detail)}; }
StageResult failed(std::string error) { return {Outcome::Failed, std::move(error)}; }
StageResult fault(std::string what) { return {Outcome::Fault, std::move(what)}; }

const char* outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::Ok: return "ok";
    case Outcome::Failed: return "failed";
    case Outcome::Fault: return "fault";
  }
  return "fault";
}

void run_stage(std::string_view name, const std::function<StageResult()>& stage) {
  const auto start = std::chrono::steady_clock::now();
  const StageResult result = stage();
  const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
  std::printf("%.*s\t%s\t%.1f\t%s\n", static_cast<int>(name.size()), name.data(), outcome_name(result.outcome),
              elapsed.count(), result.detail.c_str());
  std::fflush(stdout);
}

// Object layer: load (repairing what can be repaired), full rewrite, and a reload of what was
// written, which must succeed whenever the rewrite did.
StageResult object_layer(const Bytes& file, std::span<const std::uint8_t> password) {
  using namespace quirelet::cos;
  std::optional<std::span<const std::uint8_t>> given;
  if (!password.empty()) given = password;
  auto document = load_document(quirelet::base::SharedBytes(file), given, kMaxDocumentDecodeLimit);
  if (!document) return failed("load: " + document.error().describe());
  SaveOptions options;
  options.object_streams = true;
  auto saved = save_document(*document, options);
  if (!saved) return failed("save: " + saved.error().describe());
  const std::size_t written = saved->size();
  auto reloaded = load_document(quirelet::base::SharedBytes(std::move(*saved)), given, kMaxDocumentDecodeLimit);
  // Our own output not loading again is a fault of ours, not a property of the input.
  if (!reloaded) return fault("reload of the rewrite: " + reloaded.error().describe());
  return passed("saved " + std::to_string(written) + " bytes");
}

// Renderer syntax layer: open, every page's content tokenised to its end.
StageResult renderer_syntax(const Bytes& file, std::span<const std::uint8_t> password) {
  using namespace quirelet::pdf_syntax;
  const auto document = SyntaxDocument::open(quirelet::base::SharedBytes(file), password);
  if (!document) return failed(std::string(describe(document.error())));
  std::size_t operations = 0;
  for (const SyntaxPage& page : document->pages()) {
    ContentOpIter ops = page.content_ops();
    while (ops.next_untyped()) ++operations;
  }
  return passed(std::to_string(document->pages().size()) + " pages, " + std::to_string(operations) + " operations");
}

// Tolerant reader: load, pages, and each page's fonts through its inherited resources.
StageResult tolerant_reader(const Bytes& file, std::span<const std::uint8_t> password) {
  using namespace quirelet::pdf_reader;
  TolerantLoadOptions options;
  options.decode_limit = std::size_t{256} << 20;
  if (!password.empty()) options.password = std::string(password.begin(), password.end());
  const auto document = load_tolerant_document(file, std::move(options));
  if (!document) return failed(document.error().describe());
  const auto pages = document->get_pages();
  std::size_t fonts = 0;
  for (const auto& [number, id] : pages) {
    const auto page_fonts = document->get_page_fonts(id);
    if (page_fonts) fonts += page_fonts->size();
  }
  return passed(std::to_string(document->objects.size()) + " objects, " + std::to_string(pages.size()) + " pages, " +
                std::to_string(fonts) + " page fonts");
}

// Rasteriser: every page drawn at 72 dpi, annotations included.
StageResult rasteriser(const Bytes& file, std::span<const std::uint8_t> password) {
  using namespace quirelet::pdf_syntax;
  const auto document = SyntaxDocument::open(quirelet::base::SharedBytes(file), password);
  if (!document) return failed(std::string(describe(document.error())));
  auto cache = quirelet::pdf_raster::new_render_cache();
  const auto settings = quirelet::pdf_interpret::InterpreterSettings::make_default();
  std::size_t drawn = 0;
  for (const SyntaxPage& page : document->pages()) {
    quirelet::pdf_raster::RasterSettings raster;
    const auto [width, height] = quirelet::pdf_raster::output_size(page, raster);
    if (width == 0 || height == 0) continue;
    raster.width = static_cast<std::uint16_t>(width);
    raster.height = static_cast<std::uint16_t>(height);
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    quirelet::pdf_raster::render_page_with_annotations(page, cache, settings, raster, pixels);
    ++drawn;
  }
  return passed(std::to_string(drawn) + " of " + std::to_string(document->pages().size()) + " pages drawn");
}

// Inspection: the survey the window and the command line show, with every listed attachment
// extracted.
StageResult inspection(const Bytes& file, std::span<const std::uint8_t> password) {
  using namespace quirelet::render;
  std::optional<std::span<const std::uint8_t>> given;
  if (!password.empty()) given = password;
  const auto inspected = inspect_document(quirelet::base::SharedBytes(file), given);
  if (!inspected) return failed(inspected.error().describe());
  std::size_t extracted = 0;
  for (const AttachmentSummary& attachment : inspected->attachments) {
    if (extract_attachment(file, given, attachment)) ++extracted;
  }
  return passed(std::to_string(inspected->pages.size()) + " pages, " + std::to_string(inspected->warnings.size()) +
                " warnings, " + std::to_string(extracted) + "/" + std::to_string(inspected->attachments.size()) +
                " attachments extracted");
}

}  // namespace

int main(int argc, char** argv) {
  std::string password;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--password=")) {
      password = std::string(arg.substr(11));
    } else if (path == nullptr && !arg.starts_with("--")) {
      path = argv[i];
    } else {
      std::fputs("usage: quirelet-sweep-file [--password=PW] FILE\n", stderr);
      return 2;
    }
  }
  if (path == nullptr) {
    std::fputs("usage: quirelet-sweep-file [--password=PW] FILE\n", stderr);
    return 2;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return 2;
  }
  const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Repairs are logged by the readers as they go; the sweep wants only its own lines.
  quirelet::base::install_log_filter(quirelet::base::LogFilter::parse("off"));
  const std::span<const std::uint8_t> password_bytes(reinterpret_cast<const std::uint8_t*>(password.data()),
                                                     password.size());

  run_stage("object-layer", [&] { return object_layer(file, password_bytes); });
  run_stage("renderer-syntax", [&] { return renderer_syntax(file, password_bytes); });
  run_stage("tolerant-reader", [&] { return tolerant_reader(file, password_bytes); });
  run_stage("inspection", [&] { return inspection(file, password_bytes); });
  run_stage("rasteriser", [&] { return rasteriser(file, password_bytes); });
  return 0;
}
