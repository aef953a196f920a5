// quirelet-sweep-file: runs one PDF file through every reader of the engine and reports, per
// stage, whether it passed or failed with one of the engine's own errors. A crash, a sanitizer
// report or a hang is the caller's to see: this program only ever exits 0 (all stages ran, each
// passed or failed cleanly) or 2 (bad arguments, unreadable file). The last two stages run every
// page as a page job of the render service: drawn at 72 dpi, then its text extracted. With a save
// folder, the engine also writes the file as the program saves it, in full and (after an edit) as
// an incremental update, into it as <stage>.pdf, for the caller to check against the original
// with other readers; --saves-only runs those saves alone, a quick run of the save checks.
//
//   quirelet-sweep-file [--password=PW] [--save-dir=FOLDER [--saves-only]] FILE
//
// Output: one line per stage, "<stage>\t<ok|failed|fault>\t<milliseconds>\t<detail>"; "fault" marks
// a result that is wrong whatever the input (our own output not reading back, a page job that
// crashed and was contained, say).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/base/log.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/pdf-reader/load.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/render/page_text.hpp"
#include "quirelet/render/render_document.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
enum class Outcome { Ok, Failed, Fault };

// A stage gives its detail (counts, for the record) or the text of the error it failed with.
struct StageResult {
  Outcome outcome;
  std::string detail;
};

StageResult passed(std::string detail) {
  return {Outcome::Ok, std::move(detail)};
}
StageResult failed(std::string error) {
  return {Outcome::Failed, std::move(error)};
}
StageResult fault(std::string what) {
  return {Outcome::Fault, std::move(what)};
}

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

constexpr std::string_view kXfaLaidOut = "XFA form laid out";

// One save as the program makes it, written to `out`: the document opened by the engine and
// written in full ("Save As" to another file), or given a new title and saved as the engine
// chooses (an incremental update unless the file must be written anew). Both go through the
// engine's checked save, which repairs the page tree first and refuses a file that does not read
// back. The detail starts with the pages the engine's document has, which the written file must
// keep.
StageResult engine_save(const Bytes& file, const std::string& password, bool incremental,
                        const std::filesystem::path& out) {
  quirelet::engine::Engine engine;
  std::optional<std::string> given;
  if (!password.empty()) given = password;
  const auto id = engine.open_bytes(out.filename().string(), quirelet::base::SharedBytes(file), given);
  if (!id) return failed("open: " + id.error().describe());
  const quirelet::engine::DocumentSession* session = engine.find(*id);
  if (session == nullptr || !session->document) return failed("open: the document cannot be edited");
  const std::size_t pages = quirelet::pagetree::flatten_page_tree(*session->document).size();
  if (incremental) {
    const auto edited = quirelet::engine::apply_session_edit(
        engine, *id, quirelet::engine::EditOperation::SetInfoEntry{"Title", "Saved by the sweep"});
    if (!edited) return failed("edit: " + edited.error().describe());
  }
  const auto saved = incremental ? engine.document_bytes(*id) : engine.save_rewritten(*id);
  if (!saved) return failed("save: " + saved.error().describe());
  std::ofstream stream(out, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(saved->data()), static_cast<std::streamsize>(saved->size()));
  // Not the input's doing, but not a fault of the engine either: the sweep's folder is unusable.
  if (!stream) return failed("cannot write " + out.string());
  // A dynamic form laid out into pages shows other words than the file's own pages did.
  const bool laid_out = session->xfa_layout.has_value();
  return passed(std::to_string(pages) + " pages, saved " + std::to_string(saved->size()) + " bytes" +
                (laid_out ? ", " + std::string(kXfaLaidOut) : ""));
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

// Every page as one page job of the render service, run the way the service's workers run them
// (interpreter settings with font substitution, a fresh render cache per job). A job that
// crashed inside the page reader is contained by the service, which then parses the file again;
// the sweep sees that reparse and reports the crash as a fault of ours.
StageResult page_jobs(const Bytes& file, std::span<const std::uint8_t> password, bool text) {
  using namespace quirelet::render;
  RenderOpenOptions options;
  if (!password.empty()) options.password = std::make_shared<const std::string>(password.begin(), password.end());
  RenderDocument document = RenderDocument::open(quirelet::base::SharedBytes(file), std::move(options));
  if (!document.is_parsed()) return failed("the document could not be parsed");
  const std::size_t pages = document.parsed()->pages().size();
  std::size_t finished = 0;
  std::size_t characters = 0;
  std::size_t failures = 0;
  std::string first_failure;
  for (std::size_t index = 0; index < pages; ++index) {
    // Held, so that a fresh parse can never reuse the address of the one it replaced.
    const std::shared_ptr<const quirelet::pdf_syntax::SyntaxDocument> before = document.parsed();
    RenderRequest request;
    request.page = index;
    request.scale = 1;  // 72 dpi
    request.text = text;
    const RenderResult result = document.run_job(request);
    if (document.parsed() != before) return fault("contained crash: " + result.error.value_or("(no message)"));
    if (result.error) {
      if (failures++ == 0) first_failure = *result.error;
      continue;
    }
    ++finished;
    if (result.text) characters += result.text->size();
  }
  if (failures != 0) {
    return failed(std::to_string(failures) + " of " + std::to_string(pages) + " pages failed, first: " + first_failure);
  }
  std::string detail = std::to_string(finished) + " pages " + (text ? "read" : "drawn");
  if (text) detail += ", " + std::to_string(characters) + " characters";
  return passed(std::move(detail));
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
  std::optional<std::filesystem::path> save_folder;
  bool saves_only = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--password=")) {
      password = std::string(arg.substr(11));
    } else if (arg.starts_with("--save-dir=")) {
      save_folder = std::filesystem::path(std::string(arg.substr(11)));
    } else if (arg == "--saves-only") {
      saves_only = true;
    } else if (path == nullptr && !arg.starts_with("--")) {
      path = argv[i];
    } else {
      std::fputs("usage: quirelet-sweep-file [--password=PW] [--save-dir=FOLDER [--saves-only]] FILE\n", stderr);
      return 2;
    }
  }
  if (path == nullptr || (saves_only && !save_folder)) {
    std::fputs("usage: quirelet-sweep-file [--password=PW] [--save-dir=FOLDER [--saves-only]] FILE\n", stderr);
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

  if (!saves_only) run_stage("object-layer", [&] { return object_layer(file, password_bytes); });
  if (save_folder) {
    for (const auto& [stage, incremental] : {std::pair{"save-full", false}, std::pair{"save-incremental", true}}) {
      run_stage(stage,
                [&] { return engine_save(file, password, incremental, *save_folder / (std::string(stage) + ".pdf")); });
    }
  }
  if (saves_only) return 0;
  run_stage("renderer-syntax", [&] { return renderer_syntax(file, password_bytes); });
  run_stage("tolerant-reader", [&] { return tolerant_reader(file, password_bytes); });
  run_stage("inspection", [&] { return inspection(file, password_bytes); });
  run_stage("rasteriser", [&] { return page_jobs(file, password_bytes, false); });
  run_stage("text", [&] { return page_jobs(file, password_bytes, true); });
  return 0;
}
