// ocr_status, ocr_recognize, ocr_recognize_files: whether the recognition models load, and an
// invisible text layer for the pages of an open document or of a list of files.
#include <cmath>
#include <string>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/input_files.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/engine/text_recognition.hpp"

namespace quirelet::automation {
namespace {

// Limits for the rendering resolution; a request outside them is pulled to the nearer limit and
// not refused.
constexpr float kMinDpi = 72;
constexpr float kMaxDpi = 600;

// Fills the options shared by both recognition tools. An absent or null argument keeps the
// engine's default, while a wrongly typed one ends the call with an invalid-argument error.
ArgResult<engine::OcrOptions> read_ocr_options(const Json& args) {
  engine::OcrOptions options;
  if (const Json* dpi = find_arg(args, "dpi"); dpi != nullptr && !dpi->is_null()) {
    if (!dpi->is_number()) return std::unexpected(ToolError::invalid_argument("dpi must be a number"));
    const double value = dpi->get<double>();
    // NaN is handled first because min and max cannot order it; it becomes 72. Otherwise 1200
    // gives 600, 10 gives 72 and 300 stays as it is.
    options.dpi =
        static_cast<float>(std::isnan(value) ? kMinDpi : std::min<double>(kMaxDpi, std::max<double>(kMinDpi, value)));
  }
  if (const Json* language = find_arg(args, "language"); language != nullptr && !language->is_null()) {
    if (!language->is_string()) return std::unexpected(ToolError::invalid_argument("language must be a string"));
    const std::string code = language->get<std::string>();
    // English is the only accepted code, so the value is checked but not stored in the options.
    // The comparison is exact: "EN" is refused.
    if (code != "en") return std::unexpected(ToolError::invalid_argument("unsupported language " + code));
  }
  if (const Json* skip = find_arg(args, "skip_text_pages"); skip != nullptr && !skip->is_null()) {
    if (!skip->is_boolean())
      return std::unexpected(ToolError::invalid_argument("skip_text_pages must be true or false"));
    options.skip_text_pages = skip->get<bool>();
  }
  return options;
}

// Joins the words in the order the engine lists them, with one space between neighbours. A page
// without words gives an empty string.
std::string joined_words(const engine::OcrPageResult& result) {
  std::string text;
  for (const engine::PlacedWord& word : result.words) {
    if (!text.empty()) text += ' ';
    text += word.text;
  }
  return text;
}

// Lists every folder the model search returns and reports recognition as available once one of
// them yields a recognizer that loads. With no folders the list is empty and `available` stays
// false.
ToolResult handle_ocr_status(ToolSession&, const Json&) {
  Json folders = Json::array();
  bool available = false;
  for (const std::filesystem::path& folder : ocr::find_ocr_models()) {
    folders.push_back(convert_path_to_text(folder));
    // Once one folder has loaded, later ones are only listed, which avoids loading further models.
    if (available) continue;
    const ocr::OcrModelPaths paths = ocr::ocr_model_paths(folder);
    std::error_code error;
    // The error_code overloads report a missing or unreadable file as false instead of throwing,
    // so one bad folder does not end the search.
    if (!std::filesystem::is_regular_file(paths.detection, error) ||
        !std::filesystem::is_regular_file(paths.recognition, error)) {
      continue;
    }
    // Files that exist may still fail to load, so the recognizer is really built here and then
    // dropped; only its success counts.
    available = ocr::load_recognizer_from(paths).has_value();
  }
  return ToolOutputs{Json{{"available", available},
                          {"languages", Json::array({Json{{"code", "en"}, {"name", "English"}}})},
                          {"search_dirs", std::move(folders)}}};
}

// Recognizes text in an open document of the session. Options, page list and document are all
// checked before the engine starts, so a bad argument costs no recognition work.
ArgResult<Json> ocr_recognize(ToolSession& session, const Json& args) {
  auto options = read_ocr_options(args);
  if (!options) return std::unexpected(options.error());
  // This first read only tells whether `pages` was given and well formed. When it is absent,
  // `pages` stays empty and is handed to the engine that way; otherwise resolve_page_list produces
  // the pages to use.
  const auto listed = get_int_list_arg(args, "pages");
  if (!listed) return std::unexpected(listed.error());
  std::vector<std::uint64_t> pages;
  if (*listed) {
    const auto resolved = resolve_page_list(session.engine.sessions, args);
    if (!resolved) return std::unexpected(resolved.error());
    pages.assign(resolved->begin(), resolved->end());
  }
  const auto doc = resolve_document(session.engine.sessions, args);
  if (!doc) return std::unexpected(doc.error());
  const auto results = engine::recognize_document_text(session.engine, (*doc)->id, pages, std::move(*options));
  if (!results) return std::unexpected(ToolError::from_string(results.error()));
  Json records = Json::array();
  std::uint64_t total = 0;
  for (const engine::OcrPageResult& result : *results) {
    if (result.error) {
      // The engine counts pages from 0 and the caller from 1, so index 0 is reported as page 1. A
      // page with an error is listed as skipped with its reason and adds nothing to the total.
      records.push_back({{"page", result.page + 1}, {"skipped", *result.error}});
    } else {
      total += result.words.size();
      records.push_back({{"page", result.page + 1}, {"text", joined_words(result)}, {"words", result.words.size()}});
    }
  }
  return Json{{"pages", std::move(records)}, {"words", total}};
}

// The outcome for one file of a batch. `bytes` is what gets written: the saved document if words
// were added, the input otherwise. `skipped_pages` holds page numbers counted from 1.
struct RecognizedFile {
  base::SharedBytes bytes;
  std::uint64_t words = 0;
  Json skipped_pages = Json::array();
};

// One file in an engine of its own; the error text of its record otherwise.
std::expected<RecognizedFile, std::string> recognize_file(ToolSession& session, std::string_view given,
                                                          const std::string& name, const engine::OcrOptions& options,
                                                          ocr::TextRecognizer& recognizer) {
  // Each failure in this function comes back as plain text and not as a ToolError, so that the
  // batch can record it against this file and go on.
  const auto path = resolve_tool_path(session, given, false);
  if (!path) return std::unexpected(path.error().text());
  auto bytes = read_whole_file(*path);
  if (!bytes) return std::unexpected(bytes.error().text());
  // A local engine keeps the file out of the session's open documents and is released on return.
  // It takes over the session's clock so both work from the same time source.
  engine::Engine engine;
  engine.clock = session.engine.clock;
  // Kept before the bytes are moved into the engine, because a file that gains no words is
  // delivered from this handle.
  const base::SharedBytes input = *bytes;
  const auto id = open_in_engine_guarded(engine, name, *path, std::move(*bytes), std::nullopt);
  if (!id) return std::unexpected(id.error().describe());
  // A document opened read-only cannot take a text layer, so its reason becomes the file's error
  // before any recognition runs.
  if (const auto& reason = engine.find(*id)->read_only_reason) return std::unexpected(*reason);
  engine::OcrOptions file_options = options;
  // In a batch, pages with text are skipped whatever the caller passed for `skip_text_pages`; the
  // other options apply as given.
  file_options.skip_text_pages = true;
  const auto job = engine::prepare_ocr_job(engine, *id, {}, std::move(file_options));
  if (!job) return std::unexpected(std::string("the document could not be read"));
  // Recognition works from the prepared job, and the document changes only in the apply step after
  // it. The results are kept because the skipped pages are read from them below.
  const std::vector<engine::OcrPageResult> results = engine::run_ocr_job(*job, recognizer);
  const auto applied = engine::apply_ocr_results(engine, *id, results);
  if (!applied) return std::unexpected(applied.error().describe());
  RecognizedFile file{input, *applied, Json::array()};
  for (const engine::OcrPageResult& result : results) {
    if (result.error) file.skipped_pages.push_back(result.page + 1);
  }
  // Serializing is needed only if text was added. With 0 words the output is the input itself, so
  // an untouched file is not rewritten by the engine.
  if (file.words > 0) {
    auto saved = engine.document_bytes(*id);
    if (!saved) return std::unexpected(saved.error().describe());
    file.bytes = std::move(*saved);
  }
  return file;
}

// "text recognition, file 2 of 5: scan.pdf: 812 words", or the file's error after its name.
std::string file_progress_line(std::size_t index, std::size_t count, std::string_view given,
                               const std::expected<RecognizedFile, std::string>& recognized) {
  // The index counts from 0, so index 1 of 5 reads "file 2 of 5".
  std::string line = "text recognition, file " + std::to_string(index + 1) + " of " + std::to_string(count) + ": " +
                     std::string(given) + ": ";
  return line + (recognized ? std::to_string(recognized->words) + " words" : recognized.error());
}

// Runs the files one after another. A file that cannot be recognized gets an error record and the
// batch continues, whereas a bad argument, an unusable folder, models that do not load or a failed
// write end the whole call.
ArgResult<Json> ocr_recognize_files(ToolSession& session, const Json& args) {
  const auto options = read_ocr_options(args);
  if (!options) return std::unexpected(options.error());
  const auto folder_text = require_str_arg(args, "folder");
  if (!folder_text) return std::unexpected(folder_text.error());
  const auto folder = prepare_output_folder(session, *folder_text);
  if (!folder) return std::unexpected(folder.error());
  // Loaded once before the loop and shared by all files, so the models are not loaded again for
  // each one.
  const auto recognizer = ocr::load_text_recognizer();
  if (!recognizer) return std::unexpected(ToolError::from_string(recognizer.error()));
  const auto paths = require_str_list_arg(args, "paths");
  if (!paths) return std::unexpected(paths.error());
  Json files = Json::array();
  const std::size_t count = paths->size();
  // Lives outside the loop so that output names are chosen with the whole batch in view:
  // "a/scan.pdf" and "b/scan.pdf" both ask for "scan.pdf" in the same folder.
  BatchOutputNames outputs;
  for (std::size_t index = 0; index < count; ++index) {
    const std::string_view given = (*paths)[index];
    const std::filesystem::path as_given(given);
    // A path such as "scans/" has no filename part and falls back to "document.pdf". The name
    // serves both the opened document and the output file.
    const std::string name = as_given.has_filename() ? convert_path_to_text(as_given.filename()) : "document.pdf";
    const auto recognized = recognize_file(session, given, name, *options, **recognizer);
    // The callback is optional. It runs before the error check, so failed files are reported too.
    if (session.progress) session.progress(file_progress_line(index, count, given, recognized));
    if (!recognized) {
      files.push_back({{"error", recognized.error()}, {"path", given}});
      continue;
    }
    const std::filesystem::path target = outputs.next(*folder, name);
    // A failed write returns at once: outputs of earlier files stay on disk, but their records are
    // not returned.
    if (auto written = atomic_write(target, recognized->bytes.span()); !written)
      return std::unexpected(written.error());
    files.push_back({{"output", convert_path_to_text(target)},
                     {"path", given},
                     {"skipped_pages", recognized->skipped_pages},
                     {"words", recognized->words}});
  }
  return Json{{"files", std::move(files)}};
}

// Turns the typed result or error into the tool's output; the work itself stays free of output
// formatting.
ToolResult handle_ocr_recognize(ToolSession& session, const Json& args) {
  return json_output(ocr_recognize(session, args));
}
ToolResult handle_ocr_recognize_files(ToolSession& session, const Json& args) {
  return json_output(ocr_recognize_files(session, args));
}

}  // namespace

// Pairs each tool name with its handler. The table is static because the returned span only points
// at it and must stay valid after the call.
std::span<const HandlerRow> ocr_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"ocr_recognize", handle_ocr_recognize},
      {"ocr_recognize_files", handle_ocr_recognize_files},
      {"ocr_status", handle_ocr_status},
  };
  return kRows;
}

}  // namespace quirelet::automation
