/*
 * Picks the edit operation that answers one accessibility rule and hands it back without applying
 * it; the session is only read. The language and title fixes take a trimmed text from the caller,
 * and both start from the document's current initial view, because the operation carries a whole
 * settings object and a fresh one would replace the settings the fix is not about. The tab-order
 * fix needs no text. A rule outside these three gives an error naming it.
 */
#include "quirelet/engine/accessibility_fixes.hpp"

#include "quirelet/base/utf.hpp"
#include "quirelet/organize/initial_view.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;
using a11y::AccessibilityRule;

InitialViewSettings current_view(const DocumentSession& session) {
  return session.document ? organize::read_initial_view(*session.document) : InitialViewSettings{};
}

// An absent text and one of nothing but white space both come out empty, so callers test only for
// emptiness.
std::string trimmed(std::optional<std::string_view> text) {
  return std::string(base::trim_unicode_white_space(text.value_or(std::string_view{})));
}

// The Info Title as text, trimmed; empty when there is none.
std::string current_title(const DocumentSession& session) {
  if (!session.document) return {};
  const cos::CosDocument& doc = *session.document;
  const cos::CosObject* info = doc.trailer().get("Info");
  if (info == nullptr) return {};
  const cos::CosDictionary* dict = doc.resolve(*info)->dictionary_of();
  if (dict == nullptr) return {};
  return a11y::nonblank_text_under_key(doc, *dict, "Title").value_or(std::string{});
}

// Each suffix is tried once, in this order: "a.PDF.pdf" becomes "a", "a.pdf.PDF" becomes "a.pdf",
// and "a.Pdf" stays as it is.
std::string name_without_pdf_suffix(std::string name) {
  for (const std::string_view suffix : {".pdf", ".PDF"})
    if (name.ends_with(suffix)) name.resize(name.size() - suffix.size());
  return name;
}

}  // namespace

std::expected<EditOperation, std::string> accessibility_fix_operation(const DocumentSession& session,
                                                                      AccessibilityRule rule,
                                                                      std::optional<std::string_view> text) {
  switch (rule) {
    case AccessibilityRule::PrimaryLanguage: {
      std::string language = trimmed(text);
      if (language.empty()) return std::unexpected("give the document language (for example en-US)");
      InitialViewSettings view = current_view(session);
      view.lang = std::move(language);
      return Op::SetInitialView{std::move(view)};
    }
    case AccessibilityRule::Title: {
      std::string title = trimmed(text);
      // The title comes from the first source that has one: the caller's text, the Info Title
      // already there, then the file's display name.
      if (title.empty()) title = current_title(session);
      if (title.empty()) title = name_without_pdf_suffix(session.display_name);
      InitialViewSettings view = current_view(session);
      view.display_doc_title = true;
      // Two edits in one batch: the title itself, and the view setting that asks viewers to show
      // it.
      return Op::Batch{"Set document title",
                       {Op::SetInfoEntry{"Title", std::move(title)}, Op::SetInitialView{std::move(view)}}};
    }
    case AccessibilityRule::TabOrder: {
      PageList pages;
      for (std::uint64_t page = 0; page < session.inspection.pages.size(); ++page) pages.push_back(page);
      return Op::SetTabOrder{std::move(pages), 2};
    }
    default: break;
  }
  return std::unexpected("\"" + std::string(a11y::rule_name(rule)) + "\" has no automatic fix");
}

}  // namespace quirelet::engine
