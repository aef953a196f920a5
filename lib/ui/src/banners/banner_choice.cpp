/*
 * Picks the one banner for a document from facts the caller has gathered, keeping no state between
 * calls. choose_banner runs through its cases and returns at the first that holds, so the order of
 * the tests is the priority. banner_secured is worked out beforehand and reaches the choice as one
 * of its inputs.
 */
#include "banners/banner_choice.hpp"

#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr std::string_view kFormsIcon = "text-cursor-input";
constexpr std::string_view kWarningIcon = "triangle-alert";

std::string layout_message(const xfa::XfaLayoutRecord& record) {
  const std::string pages = ui::tr_plural("{n} page", "{n} pages", record.pages);
  const std::string fields = ui::tr_plural("{n} field", "{n} fields", record.fields);
  std::string message = ui::fill_placeholders(ui::tr("Dynamic XFA form laid out from its template: {pages}, {fields}."),
                                              {{"pages", pages}, {"fields", fields}});
  if (!record.warnings.empty()) {
    message += ' ';
    // Warnings "a" and "b" add " a; b." after the sentence, as they stand and untranslated.
    for (std::size_t i = 0; i < record.warnings.size(); ++i) {
      if (i > 0) message += "; ";
      message += record.warnings[i];
    }
    message += '.';
  }
  return message;
}

}  // namespace

// Permissions of -44 have the 8 bit clear, so the document counts as secured unless the owner
// password opened it; -4 has the bit set and does not. Absent permissions give false.
bool banner_secured(std::optional<std::int32_t> permissions, bool owner_access) {
  return permissions && (*permissions & 8) == 0 && !owner_access;
}

DocumentBanner choose_banner(const BannerInputs& in) {
  if (auto signature = signature_banner(in.signatures)) return std::move(*signature);
  // Tested after the signature banner, so a dismissal hides the notices but not the signatures.
  if (in.dismissed) return std::monostate{};
  const auto notice = [](std::string message, std::string_view icon, bool forms) -> DocumentBanner {
    return NoticeBanner{std::move(message), icon, forms};
  };
  if (in.secured) {
    return notice(
        std::string(ui::tr("This document is secured. Some changes are restricted by its security settings.")), "lock",
        false);
  }
  // Tested before the xfa flag, so a dynamic form that has been laid out does not get the
  // placeholder warning.
  if (in.xfa_layout != nullptr) return notice(layout_message(*in.xfa_layout), kFormsIcon, true);
  // An absent flag equals neither true nor false, so a document without an XFA form passes both
  // tests.
  if (in.xfa == true) {
    return notice(std::string(ui::tr("This is a dynamic XFA form, which Vellumor can't display yet. What you see is "
                                     "the file's placeholder page.")),
                  kWarningIcon, false);
  }
  if (in.xfa == false) {
    return notice(
        std::string(
            ui::tr("XFA form: its fields and its XFA data are kept in step, so other viewers show what you fill in.")),
        kFormsIcon, true);
  }
  if (in.has_fillable_field) {
    return notice(ui::fill_placeholders(ui::tr("This document contains {n} interactive form fields."),
                                        {{"n", std::to_string(in.field_count)}}),
                  kFormsIcon, true);
  }
  if (in.repaired) {
    return notice(
        std::string(ui::tr("This file was damaged and has been repaired. Saving keeps the repaired version.")),
        "bandage", false);
  }
  if (!in.warnings.empty()) return notice(in.warnings.front(), kWarningIcon, false);
  return std::monostate{};
}

}  // namespace quirelet::gui
