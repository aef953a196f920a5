/*
 * Opens bytes as engine documents and ties a file dialog's answer to the document it was asked
 * for. A DocumentBinding travels inside a PickerAnswer through PickerInbox, whose mutex guards the
 * handover between threads, and binding_holds later compares it with the tab and revision then
 * current. The other functions keep no state: they derive absolute paths, document names and image
 * resolutions.
 */
#include "app/document_files.hpp"

#include <filesystem>
#include <utility>

#include "app/area_context.hpp"
#include "app/document_tab.hpp"
#include "app/picked_files.hpp"

namespace quirelet::gui {

OpenFailure OpenFailure::of(const engine::DocumentLoadError& error) {
  switch (error.kind) {
    case render::InspectErrorKind::Unreadable: return {Kind::NotReadable, error.message};
    // The password kinds carry no detail because text() has fixed words for them, so two such
    // failures compare equal.
    case render::InspectErrorKind::PasswordRequired: return {Kind::PasswordRequired, {}};
    case render::InspectErrorKind::WrongPassword: return {Kind::WrongPassword, {}};
    case render::InspectErrorKind::EncryptionUnsupported: return {Kind::Other, error.message};
  }
  return {Kind::Other, error.describe()};
}

std::string OpenFailure::text() const {
  switch (kind) {
    case Kind::NotReadable: return "the file is not a readable PDF: " + detail;
    case Kind::PasswordRequired: return "the document is protected by a password";
    case Kind::WrongPassword: return "the password is incorrect";
    case Kind::Other: return detail;
  }
  return detail;
}

std::expected<std::uint64_t, OpenFailure> open_document_guarded(engine::Engine& engine, std::string display_name,
                                                                base::SharedBytes bytes,
                                                                std::optional<std::string> path,
                                                                const std::optional<std::string>& password) {
  std::optional<std::filesystem::path> file;
  if (path) file = std::move(*path);
  auto opened =
      engine::open_session_guarded(engine, std::move(display_name), std::move(file), std::move(bytes), password);
  if (!opened) return std::unexpected(OpenFailure::of(opened.error()));
  return *opened;
}

DocumentBinding DocumentBinding::of_active_tab(const AreaContext& app) {
  const DocumentTab* tab = app.active_tab();
  if (tab == nullptr) return {};
  if (const engine::DocumentSession* session = app.engine().find(tab->document_id)) {
    return {Kind::AtRevision, tab->document_id, session->revision};
  }
  // A tab whose document the engine lacks is still bound by id, so switching tabs makes the answer
  // lapse here too.
  return {Kind::NotHeld, tab->document_id, 0};
}

bool binding_holds(const DocumentBinding& binding, std::optional<std::uint64_t> active_document,
                   std::optional<std::uint64_t> current_revision) {
  if (binding.kind == DocumentBinding::Kind::Unbound) return true;
  // With no tab on show the empty optional differs from every id, so a bound answer is refused.
  if (active_document != binding.document_id) return false;
  // An answer noted at revision 7 holds at 7 and fails at 8 or once the document is gone. NotHeld
  // expects no revision, so it fails as soon as the engine holds the document.
  const std::optional<std::uint64_t> noted =
      binding.kind == DocumentBinding::Kind::AtRevision ? std::optional(binding.revision) : std::nullopt;
  return current_revision == noted;
}

void PickerInbox::push(PickerAnswer answer) {
  const std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}

std::vector<PickerAnswer> PickerInbox::take_all() {
  const std::lock_guard lock(mutex_);
  // The whole list leaves under the lock and callbacks run after its release, so a callback may
  // push again without deadlock.
  return std::exchange(answers_, {});
}

std::string absolute_path_text(const std::string& path) {
  if (path.empty()) return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  // Works on the text alone: "/a/b/../c.pdf" becomes "/a/c.pdf". restore_last_session compares
  // these texts to find files already open, so two links to one file count as different.
  return absolute.lexically_normal().string();
}

std::string pdf_name_for(std::string_view file_name) {
  // "scan.v2.png" gives "scan.v2.pdf", and ".png" gives just ".pdf".
  const std::size_t dot = file_name.rfind('.');
  return std::string(dot == std::string_view::npos ? file_name : file_name.substr(0, dot)) + ".pdf";
}

std::string image_document_name(const std::vector<ImageFile>& files) {
  if (files.size() == 1) return pdf_name_for(files.front().name);
  return "Images.pdf";
}

std::expected<ImageFile, std::string> read_image_file(const std::string& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  ImageFile file;
  file.bytes = std::move(*bytes);
  file.name = picked_file_name(path);
  return file;
}

std::string proposed_save_name(std::string_view display_name) {
  // Shorter names must skip this block, as size() - 4 would wrap round and substr would throw.
  if (display_name.size() >= 4) {
    std::string tail(display_name.substr(display_name.size() - 4));
    for (char& c : tail) {
      // Only the copied tail is lowered: "Plan.PDF" comes back unchanged, while "Plan.txt" becomes
      // "Plan.txt.pdf".
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (tail == ".pdf") return std::string(display_name);
  }
  return std::string(display_name) + ".pdf";
}

std::optional<double> chosen_image_dpi(std::uint8_t resolution, double custom_dpi) {
  // A number outside the enumeration matches no case and ends as no resolution, like
  // OwnResolution.
  switch (static_cast<ImageResolution>(resolution)) {
    case ImageResolution::SeventyTwo: return 72.0;
    case ImageResolution::Custom: return custom_dpi;
    case ImageResolution::OwnResolution: break;
  }
  return std::nullopt;
}

}  // namespace quirelet::gui
