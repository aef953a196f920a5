// The inspection entry: pages from the renderer's reader, the structure from the object layer,
// or from the tolerant reader when the object layer cannot serve the file as it stands.
#include <algorithm>
#include <cmath>
#include <limits>

#include "crash_text.hpp"
#include "inspection_collect.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/security.hpp"
#include "quirelet/pdf-reader/load.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/render/inspection.hpp"
#include "structure_source.hpp"

namespace quirelet::render {
namespace {

constexpr std::uint64_t kInspectionDecodeLimit = 256ULL << 20;
constexpr float kA4Width = 595.2756F;
constexpr float kA4Height = 841.8898F;
constexpr float kTinySide = 1.0F / 4096.0F;

using Password = std::optional<std::span<const std::uint8_t>>;

std::string version_text(pdf_syntax::SyntaxPdfVersion version) {
  static constexpr std::string_view kTexts[] = {"1.0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7", "2.0"};
  return std::string(kTexts[static_cast<std::size_t>(version)]);
}

// max and min that answer the other operand when one is NaN.
double nan_max(double a, double b) {
  return std::fmax(a, b);
}
double nan_min(double a, double b) {
  return std::fmin(a, b);
}

PageInfo page_info(const pdf_syntax::SyntaxPage& page, std::size_t index) {
  const pdf_syntax::SyntaxRect& media = page.media_box();
  const pdf_syntax::SyntaxRect& crop = page.crop_box();
  const double left = nan_max(media.x0, crop.x0);
  const double right = nan_max(nan_min(media.x1, crop.x1), left);
  const double bottom = nan_max(media.y0, crop.y0);
  const double top = nan_max(nan_min(media.y1, crop.y1), bottom);
  PageInfo info;
  info.label = std::to_string(index + 1);
  info.page_box = {static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(right),
                   static_cast<float>(top)};
  const double w = right - left;
  const double h = top - bottom;
  float width = kA4Width;
  float height = kA4Height;
  // A box without extent in either direction is taken as A4 rather than a sliver.
  if (!(std::fabs(static_cast<float>(w)) <= kTinySide) && !(std::fabs(static_cast<float>(h)) <= kTinySide)) {
    width = static_cast<float>(std::max(w, 1.0));
    height = static_cast<float>(std::max(h, 1.0));
  }
  const std::uint8_t turns = page.rotation();
  if (turns % 2 == 1) std::swap(width, height);
  const auto unusable = [](float v) { return !std::isfinite(v) || v < 1.0F; };
  if (unusable(width) || unusable(height)) {
    width = 612;
    height = 792;
  }
  info.width = width;
  info.height = height;
  info.rotation = static_cast<std::uint16_t>(turns * 90);
  return info;
}

InspectError open_failure(pdf_syntax::SyntaxOpenError error, bool password_given) {
  switch (error) {
    case pdf_syntax::SyntaxOpenError::WrongPassword:
      return {password_given ? InspectErrorKind::WrongPassword : InspectErrorKind::PasswordRequired, {}};
    // The syntax layer's failure names are the texts the user is shown, as they are documented.
    case pdf_syntax::SyntaxOpenError::InvalidEncryption:
      return {InspectErrorKind::EncryptionUnsupported, "encryption not supported: InvalidEncryption"};
    case pdf_syntax::SyntaxOpenError::UnsupportedEncryption:
      return {InspectErrorKind::EncryptionUnsupported, "encryption not supported: UnsupportedAlgorithm"};
    case pdf_syntax::SyntaxOpenError::Invalid:
      return {InspectErrorKind::Unreadable, "no readable page tree or cross-reference data was found"};
  }
  return {InspectErrorKind::Unreadable, "no readable page tree or cross-reference data was found"};
}

// The syntax pass: version, page list and file size, or the fatal failure.
std::expected<DocumentInspection, InspectError> syntax_pass(const base::SharedBytes& bytes, Password password) {
  std::optional<std::expected<pdf_syntax::SyntaxDocument, pdf_syntax::SyntaxOpenError>> opened;
  try {
    opened = pdf_syntax::SyntaxDocument::open(bytes, password.value_or(std::span<const std::uint8_t>()));
  } catch (...) {
    return std::unexpected(InspectError{InspectErrorKind::Unreadable, "the parser crashed: " + panic_message()});
  }
  if (!*opened) return std::unexpected(open_failure(opened->error(), password.has_value()));
  const pdf_syntax::SyntaxDocument& document = **opened;

  DocumentInspection record;
  record.pdf_version = version_text(document.xref()->catalog_version.value_or(document.header_version()));
  try {
    const auto& pages = document.pages();
    record.pages.reserve(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) record.pages.push_back(page_info(pages[i], i));
  } catch (...) {
    return std::unexpected(
        InspectError{InspectErrorKind::Unreadable, "the page tree could not be read: " + panic_message()});
  }
  record.file_size = bytes.size();
  return record;
}

DocumentInspection fresh_with_pages(const DocumentInspection& from) {
  DocumentInspection record;
  record.pages = from.pages;
  return record;
}

// Whether the object layer read the file whole. A missing encryption dictionary is no hole: the
// object layer reads every object as plain, while the tolerant reader would take the file for a
// locked one, read none of its objects and report it encrypted, losing its comments and fields.
bool read_whole(const cos::CosDocument& document) {
  return std::ranges::all_of(document.repair_notes(),
                             [](const std::string& note) { return note == cos::kMissingEncryptionNote; });
}

// The structure through the object layer; none when it cannot serve the file without holes.
std::optional<DocumentInspection> object_layer_pass(const base::SharedBytes& bytes, Password password,
                                                    const DocumentInspection& with_pages, InspectOptions options) {
  try {
    auto document = cos::load_document(bytes, password, kInspectionDecodeLimit);
    if (!document || !read_whole(*document)) return std::nullopt;
    auto source = CosSource::create(std::move(*document));
    if (!source) return std::nullopt;
    DocumentInspection record = fresh_with_pages(with_pages);
    const InspectionContext context = build_inspection_context(**source);
    if (context.page_index.size() != record.pages.size()) return std::nullopt;
    collect_structure(context, record, options);
    if ((*source)->had_unreadable_object()) return std::nullopt;
    return record;
  } catch (...) {
    return std::nullopt;  // the tolerant reader gets its turn
  }
}

// The structure through the tolerant reader, or the warning that says why there is none.
std::expected<DocumentInspection, std::string> tolerant_pass(const base::SharedBytes& bytes, Password password,
                                                             const DocumentInspection& with_pages,
                                                             InspectOptions options) {
  pdf_reader::TolerantLoadOptions load_options;
  load_options.decode_limit = kInspectionDecodeLimit;
  if (password) load_options.password = std::string(password->begin(), password->end());
  auto document = pdf_reader::load_tolerant_document(bytes.span(), std::move(load_options));
  if (!document) {
    return std::unexpected("Some document structure (bookmarks, comments, fields) could not be read: " +
                           tolerant_error_text(std::move(document.error())));
  }
  const TolerantSource source(*document);
  DocumentInspection record = fresh_with_pages(with_pages);
  collect_structure(build_inspection_context(source), record, options);
  return record;
}

}  // namespace

std::string InspectError::describe() const {
  switch (kind) {
    case InspectErrorKind::Unreadable: return "the file is not a readable PDF: " + message;
    case InspectErrorKind::PasswordRequired: return "the document is protected by a password";
    case InspectErrorKind::WrongPassword: return "the password is incorrect";
    case InspectErrorKind::EncryptionUnsupported: return message;
  }
  return message;
}

std::expected<DocumentInspection, InspectError> inspect_document(base::SharedBytes bytes, Password password,
                                                                 InspectOptions options) {
  auto base_record = syntax_pass(bytes, password);
  if (!base_record) return std::unexpected(std::move(base_record.error()));
  DocumentInspection& r0 = *base_record;

  std::optional<DocumentInspection> collected;
  try {
    collected = object_layer_pass(bytes, password, r0, options);
    if (!collected) {
      auto tolerant = tolerant_pass(bytes, password, r0, options);
      if (tolerant) {
        collected = std::move(*tolerant);
      } else {
        r0.warnings.push_back(std::move(tolerant.error()));
      }
    }
  } catch (...) {
    collected.reset();
    r0.warnings.push_back("Document structure inspection crashed and was skipped: " + panic_message());
  }
  if (collected) {
    collected->pdf_version = std::move(r0.pdf_version);
    collected->file_size = r0.file_size;
    r0 = std::move(*collected);
  }
  if (r0.pages.empty()) return std::unexpected(InspectError{InspectErrorKind::Unreadable, "the document has no pages"});
  return std::move(r0);
}

}  // namespace quirelet::render
