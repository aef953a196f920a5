#pragma once
// What the signing screens keep while the window runs: the open signing dialog, the certificate
// viewer's chain, the system store the digital-ID list reads and the rectangle being drawn for a
// new signature.
#include <memory>
#include <optional>

#include "on_page/place_tools_state.hpp"
#include "quirelet/platform/certificate_store.hpp"
#include "quirelet/sign/pkcs12.hpp"
#include "signing/certificate_viewer_rules.hpp"
#include "signing/signature_panel_rules.hpp"
#include "signing/signing_rules.hpp"

namespace quirelet::gui {

// What Sign hands the saving step; the digital ID's key is cleared when this is dropped.
struct PendingSignature {
  sign::SignOptions options;
  sign::DigitalId id;
  std::uint64_t document = 0;
};

struct SigningState {
  std::optional<SignDialogState> dialog;
  // Kept after the viewer closes; the next "Show certificate…" replaces it.
  std::optional<CertificateViewerState> viewer;
  // The personal store: its folder follows the settings' certificate_store (none: this system
  // has no store to list); the password that opens its files lives only in this run.
  platform::CertificateStoreSettings store;
  // Whether the armed signature-area tool certifies.
  bool box_certifies = false;
};

}  // namespace quirelet::gui
