// What follows the signing screens: opening the dialog over a fresh digital-ID list, signing and
// saving, the Signatures panel's requests (trust, export, signed versions, the certificate
// viewer) and the revisions a signed file keeps.
#include "dialogs/page_files_area.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/sign/windows_store.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "signing/digital_id_rules.hpp"
#include "signing/signing_area.hpp"
#include "signing/signing_rules.hpp"

namespace quirelet::gui {

using ui::fill_placeholders;
using ui::tr;

// Copies the folder from the settings on each call, so a changed setting takes effect at the next
// listing. The rest of the store record is left as it was, and the reference returned is to that
// shared record.
const platform::CertificateStoreSettings& SigningArea::certificate_store() {
  state_.store.folder = app_.settings().certificate_store;
  return state_.store;
}

// Rebuilds the store's part of the ID list and then opens the Sign dialog. Old store entries are
// dropped first, since listing again would otherwise add each of them a second time.
void SigningArea::refresh_digital_ids(const SignRequest& request) {
  std::vector<DigitalIdEntry>& ids = app_.digital_ids();
  drop_store_entries(ids);
  // Without a store folder this system has no personal store to list.
  if (const platform::CertificateStoreSettings& settings = certificate_store(); !settings.folder.empty()) {
    if (auto store = sign::list_windows_store_ids(settings)) {
      for (const sign::WindowsStoreIdentity& id : *store) {
        ids.push_back(DigitalIdEntry::from_certificate(sign::windows_store_id(id.certificate), id.certificate));
      }
    } else {
      // A failed listing is only reported in the status line. The dialog still opens with the IDs
      // that remain in the list.
      app_.set_status(fill_placeholders(tr("The Windows store's digital IDs couldn't be listed: {e}"),
                                        {{"e", store.error().fmt()}}));
    }
  }
  // The count is taken after the store's entries are added, because it decides whether the dialog
  // starts at ChooseId or Configure.
  state_.dialog = new_sign_dialog(request, ids.size());
  app_.open_dialog(ModalDialog::of(ModalDialog::Kind::Sign));
}

// Signs, writes the file, then reloads the document from the same bytes. Each step returns at its
// first failure, so the panel and the status text appear only after all three have succeeded.
std::expected<void, std::string> SigningArea::sign_and_save(const PendingSignature& pending, const std::string& path) {
  // Edits still pending are flushed before signing so that the signature covers them. If the flush
  // fails the error text is empty, and signing_error_line draws nothing for an empty text. When no
  // tab is activated the flush is skipped and signing goes on.
  if (app_.activate_tab_of(pending.document) && !app_.flush_pending_edits()) return std::unexpected(std::string());
  auto bytes = app_.engine().sign_field(pending.document, pending.id, pending.options);
  if (!bytes) return std::unexpected(bytes.error().describe());
  // A view into the signed bytes, not a copy: the bytes may be moved away only after the write
  // below is done with it.
  const auto span = bytes->span();
  // The write comes before the reload, so a failed write returns while the open document is still
  // the unsigned one.
  if (auto written = ui::shell::write_file_atomically(path, base::text_view(span)); !written) {
    return std::unexpected("Could not save: " + io_error_text(written.error()));
  }
  // The document continues as the signed file, with nothing left to undo.
  if (auto reloaded = app_.engine().reload_signed_document(pending.document, std::move(*bytes), path); !reloaded) {
    // By now the signed file is already on disk; this error means only that the open document
    // could not be switched to it.
    return std::unexpected(reloaded.error().describe());
  }
  app_.show_signatures_panel();
  app_.set_status(fill_placeholders(tr("Signed and saved to {path}"), {{"path", path}}));
  return {};
}

namespace {

// The new tab of a version opened from the active document's bytes.
std::expected<std::uint64_t, std::string> open_prefix(engine::Engine& engine, const engine::DocumentSession& source,
                                                      std::uint64_t length) {
  const auto all = source.file_bytes.span();
  // A length past the end is cut to the file's size: 5000 asked of a 3000-byte file keeps 3000.
  // Comparing in 64 bits comes first, so the narrowing cast can't lose anything.
  const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(length, all.size()));
  // The new session gets its own copy of the leading bytes, so it doesn't depend on the source
  // document staying open.
  base::SharedBytes prefix(std::vector<std::uint8_t>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept)));
  auto id = engine::open_session_guarded(engine, signed_version_name(source.display_name), std::nullopt,
                                         std::move(prefix), source.reload_password);
  if (!id) return std::unexpected(id.error().describe());
  return *id;
}

}  // namespace

// Does nothing without an active tab or when its document has no session. Otherwise the first
// `length` bytes open as a separate document in a new tab, and the source stays as it is.
void SigningArea::open_signed_version(std::uint64_t length) {
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab ? app_.engine().find(tab->document_id) : nullptr;
  if (session == nullptr) return;
  auto id = open_prefix(app_.engine(), *session, length);
  if (!id) {
    app_.set_status(fill_placeholders(tr("Couldn't open the signed version: {e}"), {{"e", id.error()}}));
    return;
  }
  app_.add_tab_for(*id);
}

// Unlike open_signed_version, which cuts the bytes here, this leaves finding revision `n` to the
// engine and only adds the tab or reports the failure.
void SigningArea::open_revision(std::uint64_t n) {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  auto id = app_.engine().open_revision(tab->document_id, n);
  if (!id) {
    app_.set_status(
        fill_placeholders(tr("Couldn't open revision {n}: {e}"), {{"n", std::to_string(n)}, {"e", id.error()}}));
    return;
  }
  app_.add_tab_for(*id);
}

// Works on a list of its own and hands the whole list back, since the engine is given a full
// replacement rather than one addition.
void SigningArea::trust_certificate(const sign::Certificate& certificate) {
  std::vector<sign::Certificate> trusted = app_.engine().trusted_certificates();
  // Two certificates are the same when their DER bytes are equal, so trusting one twice leaves a
  // single entry.
  const bool known =
      std::ranges::any_of(trusted, [&](const sign::Certificate& kept) { return kept.der == certificate.der; });
  if (!known) trusted.push_back(clone_certificate(certificate));
  app_.engine().set_trusted_certificates(std::move(trusted));
}

void SigningArea::export_certificate(const sign::Certificate& certificate) {
  const std::string pem = certificate.to_pem();
  save_file_as(app_,
               FileToSave{certificate_file_name(certificate),
                          base::SharedBytes(std::vector<std::uint8_t>(pem.begin(), pem.end()))},
               // The save dialog's title stays in English, as the folder chooser's titles do.
               std::string("Export certificate"));
}

// Runs the one branch that fits the action's type. The branches are chosen at compile time with no
// final else, so a new action type without a branch here would compile and do nothing.
void SigningArea::act_on_panel(SignaturePanelAction action) {
  std::visit(
      [this](auto& request) {
        using Request = std::decay_t<decltype(request)>;
        if constexpr (std::is_same_v<Request, signature_action::ValidateAll>) {
          (void)app_.run_command("sign.validate");
        } else if constexpr (std::is_same_v<Request, signature_action::GoToPage>) {
          DocumentTab* tab = app_.active_tab();
          if (tab == nullptr) return;
          const engine::DocumentSession* session = app_.engine().find(tab->document_id);
          // The session is looked up only to make sure the document is still there before the tab
          // moves.
          if (session != nullptr) tab->go_to_page(request.page);
        } else if constexpr (std::is_same_v<Request, signature_action::AddToTrusted>) {
          trust_certificate(request.certificate);
        } else if constexpr (std::is_same_v<Request, signature_action::OpenSignedVersion>) {
          open_signed_version(request.length);
        } else if constexpr (std::is_same_v<Request, signature_action::SignField>) {
          const DocumentTab* tab = app_.active_tab();
          // Signs an existing field: no drawn rectangle, no certification, and level 2 as the
          // default. Without an active tab the page falls back to 0.
          refresh_digital_ids({tab ? tab->current_page : 0, std::nullopt, request.field, false, 2});
        } else if constexpr (std::is_same_v<Request, signature_action::ExportCertificate>) {
          export_certificate(request.certificate);
        } else if constexpr (std::is_same_v<Request, signature_action::ShowCertificates>) {
          // The chain is moved out of the action, which this method owns because it takes it by
          // value. The viewer starts at the first certificate, and its state must be set before
          // the dialog opens.
          state_.viewer = CertificateViewerState{std::move(request.certificates), 0, CertificateTab::Summary};
          app_.open_dialog(ModalDialog::of(ModalDialog::Kind::CertificateViewer));
        }
      },
      action);
}

}  // namespace quirelet::gui
