#pragma once
// Which modal dialog is open: one of 42 kinds in a fixed tag order, three of them with a one-byte
// payload, and what the window reports and draws for each kind.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/engine/edit_payloads.hpp"

namespace quirelet::gui {

enum class PropertiesTab : std::uint8_t { Description = 0, InitialView = 1, Security = 2, Fonts = 3, Advanced = 4 };
// The Marks dialog's sub-kind is the kind of page mark it adds or updates: one enumeration for
// the dialog and the edit it makes.
using MarksKind = engine::StampKind;
enum class ExportKind : std::uint8_t { Image = 0, Text = 1, AllImages = 2 };

struct ModalDialog {
  enum class Kind : std::uint8_t {
    CreateImages,
    Properties,
    About,
    Shortcuts,
    Split,
    NumberPages,
    Protect,
    PageBoxes,
    Marks,
    Export,
    Signature,
    CommentProps,
    ReplacePages,
    FieldProps,
    RedactPages,
    RedactSearch,
    RedactProps,
    RedactApply,
    Print,
    Revert,
    LinkProps,
    Extract,
    RotatePages,
    RemoveHidden,
    Sanitize,
    Recovery,
    SummarizeComments,
    Sign,
    Optimize,
    DuplicateField,
    AccessibilityOptions,
    RecognizeText,
    JsConsole,
    DocumentJs,
    Preferences,
    CompareFiles,
    ActionWizard,
    PdfA,
    CreateStamp,
    AltText,
    AuditSpace,
    CertificateViewer,
  };
  static constexpr std::size_t kKinds = 42;

  Kind kind = Kind::CreateImages;
  // PropertiesTab for Properties, MarksKind for Marks, ExportKind for Export; 0 for every other kind.
  std::uint8_t payload = 0;

  static constexpr ModalDialog of(Kind kind) { return {kind, 0}; }
  friend constexpr bool operator==(ModalDialog a, ModalDialog b) { return a.kind == b.kind && a.payload == b.payload; }
};

// The kind's name, with the payload in parentheses for the three kinds that carry one
// ("Properties(Security)", "Marks(Watermark)", "Export(Text)").
[[nodiscard]] std::string dialog_name(ModalDialog dialog);
// The name read back; nothing for a name no kind has.
[[nodiscard]] std::optional<ModalDialog> dialog_from_name(std::string_view name);
// The width in points the kind's body is laid out at.
[[nodiscard]] float dialog_width(ModalDialog::Kind kind) noexcept;

}  // namespace quirelet::gui
