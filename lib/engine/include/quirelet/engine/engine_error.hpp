#pragma once
// The one error type of the document session engine. Its text is part of the user interface:
// the window program shows it in a notice, the command line prints it, automation tools return
// it; describe() gives it word for word.
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

namespace quirelet::engine {

// Why another PDF file could not be used as a source of pages; its text follows "couldn't use"
// and a file name, never alone.
class SourceOpenError {
 public:
  struct PasswordProtected {};
  struct WrongPassword {};
  struct CopyingNotAllowed {};
  struct Other {
    std::string text;
  };
  using Kind = std::variant<PasswordProtected, WrongPassword, CopyingNotAllowed, Other>;

  template <class Alternative>
    requires std::is_constructible_v<Kind, Alternative>
  SourceOpenError(Alternative kind) : kind_(std::move(kind)) {}  // NOLINT(google-explicit-constructor)
  [[nodiscard]] const Kind& kind() const noexcept { return kind_; }
  [[nodiscard]] std::string describe() const;

 private:
  Kind kind_;
};

// A failure while reading or preparing a document: a context and its cause ("{context}:
// {cause}"), or one text shown as it is.
struct OpenError {
  std::string context;  // empty for the single-text form
  std::string text;
  [[nodiscard]] std::string describe() const;
};

// The message of a feature subsystem's own error (page organisation, bookmarks, comments,
// measurements, forms, redaction, form data, content editing), which the engine shows unchanged.
struct SubsystemMessage {
  std::string text;
};

class EngineError {
 public:
  struct NoSuchDocument {};
  struct CannotEdit {
    std::string reason;
  };
  struct NotPermitted {
    std::string change;  // "page changes", "comments", "filling in form fields", ...
  };
  struct Organize : SubsystemMessage {};
  struct Outline : SubsystemMessage {};
  struct Annot : SubsystemMessage {};
  struct Measure : SubsystemMessage {};
  struct Security {
    std::string text;
  };
  struct Forms : SubsystemMessage {};
  struct Redact : SubsystemMessage {};
  struct Print {
    std::string text;
  };
  struct Accessibility {
    std::string text;
  };
  struct FormData : SubsystemMessage {};
  struct Edit : SubsystemMessage {};
  struct Open {
    OpenError error;
  };
  struct WriteFailed {
    std::string cause;
  };
  struct ReopenFailed {
    std::string cause;
  };
  struct CouldNotUse {
    std::string what;  // the file's name as given, ": " and the reason
  };
  struct NothingToUndo {};
  struct NothingToRedo {};
  struct Sign {
    std::string text;
  };
  struct Optimize {
    std::string text;
  };
  struct Cancelled {};
  struct SignedDocumentChange {
    std::string operation;
  };
  struct SignedDocumentRewrite {};
  struct Script {
    std::string text;
  };

  using Kind =
      std::variant<NoSuchDocument, CannotEdit, NotPermitted, Organize, Outline, Annot, Measure, Security, Forms, Redact,
                   Print, Accessibility, FormData, Edit, Open, WriteFailed, ReopenFailed, CouldNotUse, NothingToUndo,
                   NothingToRedo, Sign, Optimize, Cancelled, SignedDocumentChange, SignedDocumentRewrite, Script>;

  // Any variant converts, so that `return EngineError::NothingToUndo{};` reads as it should.
  template <class Alternative>
    requires std::is_constructible_v<Kind, Alternative>
  EngineError(Alternative kind) : kind_(std::move(kind)) {}  // NOLINT(google-explicit-constructor)

  // "couldn't use {name}: {reason}" for a PDF that could not serve as a source of pages.
  [[nodiscard]] static EngineError could_not_use(const std::string& name, const SourceOpenError& reason);

  [[nodiscard]] const Kind& kind() const noexcept { return kind_; }
  [[nodiscard]] std::string describe() const;

 private:
  Kind kind_;
};

// An image index past the images of a page (both zero-based): "page {p+1} has no image {i+1}".
[[nodiscard]] EngineError missing_page_image_error(std::uint64_t page, std::uint64_t image);
// A form script asked of a document that is no laid-out XFA form or has JavaScript off.
[[nodiscard]] EngineError not_laid_out_xfa_error();
// What a crash with `message` while writing an edited form's XFA data, laying out a dynamic XFA
// form, or in the field scripts that follow an edit, is reported as.
[[nodiscard]] std::string xfa_write_panic_error(const std::string& message);
[[nodiscard]] std::string layout_panic_error(const std::string& message);
[[nodiscard]] std::string form_scripts_panic_notice(const std::string& message);

}  // namespace quirelet::engine
