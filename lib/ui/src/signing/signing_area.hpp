#pragma once
// Digital signatures: the signing dialog over the digital IDs (remembered ones and the system
// store's), the tool that draws a new signature's rectangle, signing and saving, the certificate
// viewer and the Signatures panel's requests. It reaches the window through its context only.
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/area_context.hpp"
#include "dialogs/dialog_state.hpp"
#include "page_view/page_tool.hpp"
#include "signing/signing_state.hpp"

namespace quirelet::gui {

class SigningArea {
 public:
  explicit SigningArea(AreaContext& app) : app_(app) {}

  // "sign.digital", "sign.certify", "sign.certify_invisible" and "sign.validate"; false for
  // other ids.
  bool run_command(const engine::CommandSpec& command);
  // The pointer on the pages while the signature-area tool is chosen, and the rectangle it draws.
  bool run_box_tool(const PageToolFrame& frame);
  // Starts signing into the box the tool left in the tab, if any, and puts the tool down.
  void sign_in_drawn_box(DocumentTab& tab);
  void paint_box(const PageToolFrame& frame);
  // Forgets the rectangle being drawn.
  // Lists the system store's identities after the remembered files and opens the signing dialog.
  void refresh_digital_ids(const SignRequest& request);
  void show_sign_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  // Nothing typed into the signing dialog, its passwords least of all, outlives it.
  void forget_dialog() { state_.dialog.reset(); }
  void certificate_viewer(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void act_on_panel(SignaturePanelAction action);
  // Opens saved revision `n` (from 1) of the active document as a new tab.
  void open_revision(std::uint64_t n);
  // The personal store's password, typed in Preferences: it opens the store's files for this run
  // only and is never written with the settings.
  [[nodiscard]] std::string& store_password() { return state_.store.password; }
  [[nodiscard]] nlohmann::json report() const;
  // Adds the certificate to the engine's trusted list unless it is there; every open document is
  // checked again either way.
  void trust_certificate(const sign::Certificate& certificate);

  // Opens the first `length` bytes of the active document as a new tab.
  void open_signed_version(std::uint64_t length);

 private:
  // The store as the settings name it now, with the password typed in this run.
  const platform::CertificateStoreSettings& certificate_store();
  // Signs the pending document into `path`, writes it and continues the document as that file;
  // the error text (empty when already reported) on failure.
  std::expected<void, std::string> sign_and_save(const PendingSignature& pending, const std::string& path);
  // The save dialog's answer to Sign: signs into the first path and shows what went wrong; a
  // cancelled dialog signs nothing.
  void sign_save_callback(const std::vector<std::string>& paths, const PendingSignature& pending);
  void export_certificate(const sign::Certificate& certificate);
  bool draw_choose_id_step(SignDialogState& state, const ui::Palette& palette, float width);
  bool draw_sign_as_step(SignDialogState& state, const ui::Palette& palette, float width);
  bool configure_step(SignDialogState& state, const ui::Palette& palette, float width);
  // The Sign button's work: opens the ID and asks where to save; true once the save dialog shows.
  bool start_signing(SignDialogState& state);
  void continue_with_id_file(SignDialogState& state);
  void save_new_digital_id(SignDialogState& state);
  void browse_digital_id_file();
  // The answer of "Browse…" for the dialog opened `opening`-th: the first path fills the path field.
  void digital_id_file_picked(std::uint64_t generation, const std::vector<std::string>& paths);

  AreaContext& app_;
  SigningState state_;
};

}  // namespace quirelet::gui
