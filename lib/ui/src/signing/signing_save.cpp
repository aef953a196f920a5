// What follows the signing screens: opening the dialog over a fresh digital-ID list, signing and
// saving, the Signatures panel's requests (trust, export, signed versions, the certificate
// viewer) and the revisions a signed file keeps.
#include "app/app.hpp"
#include "dialogs/dialog_page_files.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/sign/windows_store.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "signing/digital_id_rules.hpp"

namespace quirelet::gui {

using ui::fill_placeholders;
using ui::tr;

const platform::CertificateStoreSettings& App::certificate_store() {
  signing_.store.folder = home_.settings.certificate_store;
  return signing_.store;
}

void App::refresh_digital_ids(const SignRequest& request) {
  std::vector<DigitalIdEntry>& ids = home_.settings.digital_ids;
  drop_store_entries(ids);
  // Without a store folder this system has no personal store to list.
  if (const platform::CertificateStoreSettings& settings = certificate_store(); !settings.folder.empty()) {
    if (auto store = sign::list_windows_store_ids(settings)) {
      for (const sign::DigitalId& id : *store) {
        ids.push_back(digital_id_entry_from_certificate(sign::windows_store_id(id.certificate), id.certificate));
      }
    } else {
      set_status(fill_placeholders(tr("The Windows store's digital IDs couldn't be listed: {e}"),
                                   {{"e", store.error().describe()}}));
    }
  }
  signing_.dialog = new_sign_dialog(request, ids.size());
  ++signing_.openings;
  dialogs_.open = ModalDialog::of(ModalDialog::Kind::Sign);
}

bool App::flush_pending_edits() {
  if (content_edit_.text_box_blocks()) return false;
  fill_sign_.commit_text();
  return true;
}

std::expected<void, std::string> App::sign_and_save(const PendingSignature& pending, const std::string& path) {
  const auto tab = tab_of(pending.document);
  if (tab) {
    active_tab_ = *tab;
    if (!flush_pending_edits()) return std::unexpected(std::string());
  }
  auto bytes = engine_.sign_document(pending.document, pending.id, pending.options);
  if (!bytes) return std::unexpected(bytes.error().describe());
  const auto span = bytes->span();
  if (auto written = ui::shell::write_file_atomically(path, base::text_view(span)); !written) {
    return std::unexpected("Could not save: " + written.error());
  }
  // The document continues as the signed file, with nothing left to undo.
  if (auto reloaded = engine_.reload_signed_document(pending.document, std::move(*bytes), path); !reloaded) {
    return std::unexpected(reloaded.error().describe());
  }
  panels_.side_panel = SidePanel::Signatures;
  set_status(fill_placeholders(tr("Signed and saved to {path}"), {{"path", path}}));
  return {};
}

namespace {

// The new tab of a version opened from the active document's bytes.
std::expected<std::uint64_t, std::string> open_prefix(engine::Engine& engine, const engine::DocumentSession& source,
                                                      std::uint64_t length) {
  const auto all = source.file_bytes.span();
  const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(length, all.size()));
  base::SharedBytes prefix(std::vector<std::uint8_t>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept)));
  auto id = engine::open_session_guarded(engine, signed_version_name(source.display_name), std::nullopt,
                                         std::move(prefix), source.reload_password);
  if (!id) return std::unexpected(id.error().describe());
  return *id;
}

}  // namespace

void App::open_signed_version(std::uint64_t length) {
  const DocumentTab* tab = active_tab();
  const engine::DocumentSession* session = tab ? engine_.find(tab->document_id) : nullptr;
  if (session == nullptr) return;
  auto id = open_prefix(engine_, *session, length);
  if (!id) {
    set_status(fill_placeholders(tr("Couldn't open the signed version: {e}"), {{"e", id.error()}}));
    return;
  }
  DocumentTab opened;
  opened.document_id = *id;
  tabs_.push_back(std::move(opened));
  active_tab_ = tabs_.size() - 1;
}

void App::open_revision(std::uint64_t n) {
  const DocumentTab* tab = active_tab();
  if (tab == nullptr) return;
  auto id = engine_.open_revision(tab->document_id, n);
  if (!id) {
    set_status(fill_placeholders(tr("Couldn't open revision {n}: {e}"), {{"n", std::to_string(n)}, {"e", id.error()}}));
    return;
  }
  DocumentTab opened;
  opened.document_id = *id;
  tabs_.push_back(std::move(opened));
  active_tab_ = tabs_.size() - 1;
}

void App::trust_certificate(const sign::Certificate& certificate) {
  std::vector<sign::Certificate> trusted = engine_.trusted_certificates();
  const bool known =
      std::ranges::any_of(trusted, [&](const sign::Certificate& kept) { return kept.der == certificate.der; });
  if (!known) trusted.push_back(certificate.clone());
  engine_.set_trusted_certificates(std::move(trusted));
}

void App::export_certificate(const sign::Certificate& certificate) {
  const std::string pem = certificate.to_pem();
  platform::FileDialogRequest request;
  request.title = std::string(tr("Export certificate"));
  request.file_name = certificate_file_name(certificate);
  (void)request_file_dialog(
      platform::FileDialogKind::SaveFile, std::move(request), {}, [pem](App& app, std::vector<std::string> paths) {
        if (paths.empty()) return;
        const std::filesystem::path chosen(paths.front());
        const FileToSave file{chosen.filename().string(),
                              base::SharedBytes(std::vector<std::uint8_t>(pem.begin(), pem.end()))};
        (void)app.write_files_to_folder({file}, chosen.parent_path().string());
      });
}

void App::act_on_signature_panel(SignaturePanelAction action) {
  std::visit(
      [this](auto& request) {
        using Request = std::decay_t<decltype(request)>;
        if constexpr (std::is_same_v<Request, signature_action::ValidateAll>) {
          (void)dispatch_command("sign.validate");
        } else if constexpr (std::is_same_v<Request, signature_action::GoToPage>) {
          if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
          DocumentTab& tab = tabs_[*active_tab_];
          const engine::DocumentSession* session = engine_.find(tab.document_id);
          if (session != nullptr) tab.go_to_page(request.page, session->inspection.pages.size());
        } else if constexpr (std::is_same_v<Request, signature_action::AddToTrusted>) {
          trust_certificate(request.certificate);
        } else if constexpr (std::is_same_v<Request, signature_action::OpenSignedVersion>) {
          open_signed_version(request.length);
        } else if constexpr (std::is_same_v<Request, signature_action::SignField>) {
          const DocumentTab* tab = active_tab();
          refresh_digital_ids({tab ? tab->current_page : 0, std::nullopt, request.field, false, 2});
        } else if constexpr (std::is_same_v<Request, signature_action::ExportCertificate>) {
          export_certificate(request.certificate);
        } else if constexpr (std::is_same_v<Request, signature_action::ShowCertificates>) {
          signing_.viewer = CertificateViewerState{std::move(request.certificates), 0, CertificateTab::Summary};
          dialogs_.open = ModalDialog::of(ModalDialog::Kind::CertificateViewer);
        }
      },
      action);
}

}  // namespace quirelet::gui
