/*
 * Converts between a modal dialog and its text name, and gives each kind its layout width. Writing
 * and reading share the same name tables, indexed by the numeric tag and payload, so a name built
 * from values in range reads back as the same dialog. Whether a kind takes a parenthesised payload
 * is decided in one place, which both directions ask.
 */
#include "dialogs/dialog_kinds.hpp"

#include <array>
#include <span>

namespace quirelet::gui {
namespace {

using Kind = ModalDialog::Kind;

// Entries must follow the order of the Kind enumeration, since the tag is the index. Leaving one
// out still compiles: later names shift and the last becomes empty.
constexpr std::array<std::string_view, ModalDialog::kKinds> kNames = {
    "CreateImages",
    "Properties",
    "About",
    "Shortcuts",
    "Split",
    "NumberPages",
    "Protect",
    "PageBoxes",
    "Marks",
    "Export",
    "Signature",
    "CommentProps",
    "ReplacePages",
    "FieldProps",
    "RedactPages",
    "RedactSearch",
    "RedactProps",
    "RedactApply",
    "Print",
    "Revert",
    "LinkProps",
    "Extract",
    "RotatePages",
    "RemoveHidden",
    "Sanitize",
    "Recovery",
    "SummarizeComments",
    "Sign",
    "Optimize",
    "DuplicateField",
    "AccessibilityOptions",
    "RecognizeText",
    "JsConsole",
    "DocumentJs",
    "Preferences",
    "CompareFiles",
    "ActionWizard",
    "PdfA",
    "CreateStamp",
    "AltText",
    "AuditSpace",
    "CertificateViewer",
};
// Indexed by the payload byte, in PropertiesTab order.
constexpr std::array<std::string_view, 5> kTabs = {"Description", "InitialView", "Security", "Fonts", "Advanced"};
constexpr std::array<std::string_view, 3> kMarks = {"HeaderFooter", "Watermark", "Background"};
constexpr std::array<std::string_view, 3> kExports = {"Image", "Text", "AllImages"};

// The payload names of a kind that carries one; empty for the others.
std::span<const std::string_view> payload_names(Kind kind) {
  switch (kind) {
    case Kind::Properties: return kTabs;
    case Kind::Marks: return kMarks;
    case Kind::Export: return kExports;
    default: return {};
  }
}

}  // namespace

std::string dialog_name(ModalDialog dialog) {
  const auto tag = static_cast<std::size_t>(dialog.kind);
  // A tag or payload out of range becomes "?" instead of reading past its table; payload 7 on
  // Properties gives "Properties(?)", which does not read back.
  std::string name(tag < kNames.size() ? kNames[tag] : std::string_view("?"));
  const auto payloads = payload_names(dialog.kind);
  if (!payloads.empty()) {
    name += "(";
    name += dialog.payload < payloads.size() ? payloads[dialog.payload] : std::string_view("?");
    name += ")";
  }
  return name;
}

std::optional<ModalDialog> dialog_from_name(std::string_view name) {
  std::string_view head = name;
  std::string_view inner;
  if (const auto open = name.find('('); open != std::string_view::npos) {
    // Checked before the subtraction below, which could otherwise wrap. For "Export(Text)", open
    // is 6 and the size 12, leaving 4 characters from position 7.
    if (!name.ends_with(')')) return std::nullopt;
    head = name.substr(0, open);
    inner = name.substr(open + 1, name.size() - open - 2);
  }
  for (std::size_t tag = 0; tag < kNames.size(); ++tag) {
    if (kNames[tag] != head) continue;
    const auto kind = static_cast<Kind>(tag);
    const auto payloads = payload_names(kind);
    if (payloads.empty()) {
      // Kinds without a payload must be bare, so "About()" is refused.
      if (head.size() != name.size()) return std::nullopt;
      return ModalDialog::of(kind);
    }
    for (std::size_t i = 0; i < payloads.size(); ++i) {
      if (payloads[i] == inner) return ModalDialog{kind, static_cast<std::uint8_t>(i)};
    }
    return std::nullopt;
  }
  return std::nullopt;
}

float dialog_width(Kind kind) noexcept {
  switch (kind) {
    case Kind::Properties:
    case Kind::JsConsole:
    case Kind::DocumentJs: return 640;
    case Kind::About:
    case Kind::RedactProps: return 380;
    case Kind::FieldProps: return 600;
    case Kind::LinkProps: return 460;
    case Kind::Print: return 820;
    case Kind::Marks: return 720;
    case Kind::RedactSearch:
    case Kind::RedactApply: return 420;
    case Kind::RemoveHidden:
    case Kind::Sanitize: return 440;
    case Kind::ActionWizard: return 620;
    case Kind::CertificateViewer: return 700;
    default: return 520;
  }
}

}  // namespace quirelet::gui
