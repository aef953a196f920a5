#pragma once
// The one error type of the document session engine. Its text is part of the user interface:
// the window program shows it in a notice, the command line prints it, automation tools return
// it; describe() gives it word for word.
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include "quirelet/annot/annot_error.hpp"
#include "quirelet/edit/edit_error.hpp"
#include "quirelet/forms/form_error.hpp"
#include "quirelet/measure/measure_error.hpp"
#include "quirelet/organize/organize_error.hpp"
#include "quirelet/organize/outline.hpp"
#include "quirelet/redact/redact_error.hpp"
#include "quirelet/xfdf/records.hpp"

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

// Holds a feature subsystem's error value. Its copies and moves are compiled once, in
// engine_error.cpp, never inlined where an error is returned: GCC 12 at -O2 cannot follow the
// active alternative of the nested variants there and refuses the build with
// -Wmaybe-uninitialized.
template <class Error>
struct SubsystemError {
  Error error;

  SubsystemError(Error held);  // NOLINT(google-explicit-constructor)
  SubsystemError(const SubsystemError& other);
  SubsystemError(SubsystemError&& other) noexcept;
  SubsystemError& operator=(const SubsystemError& other);
  SubsystemError& operator=(SubsystemError&& other) noexcept;
  ~SubsystemError();
};

extern template struct SubsystemError<organize::OrganizeError>;
extern template struct SubsystemError<organize::OutlineError>;
extern template struct SubsystemError<annot::AnnotError>;
extern template struct SubsystemError<measure::MeasureError>;
extern template struct SubsystemError<forms::FormError>;
extern template struct SubsystemError<redact::RedactError>;
extern template struct SubsystemError<edit::EditError>;

class EngineError {
 public:
  struct NoSuchDocument {};
  struct CannotEdit {
    std::string reason;
  };
  struct NotPermitted {
    std::string change;  // "page changes", "comments", "filling in form fields", ...
  };
  // A feature subsystem's own error, kept whole and shown with its own message unchanged.
  struct Organize : SubsystemError<organize::OrganizeError> {
    using SubsystemError::SubsystemError;
  };
  struct Outline : SubsystemError<organize::OutlineError> {
    using SubsystemError::SubsystemError;
  };
  struct Annot : SubsystemError<annot::AnnotError> {
    using SubsystemError::SubsystemError;
  };
  struct Measure : SubsystemError<measure::MeasureError> {
    using SubsystemError::SubsystemError;
  };
  struct Security {
    std::string text;
  };
  struct Forms : SubsystemError<forms::FormError> {
    using SubsystemError::SubsystemError;
  };
  struct Redact : SubsystemError<redact::RedactError> {
    using SubsystemError::SubsystemError;
  };
  struct Print {
    std::string text;
  };
  struct Accessibility {
    std::string text;
  };
  struct FormData {
    xfdf::FormDataError error;
    // The data file the error came from when several are read at once; shown before the message.
    std::string file;
  };
  struct Edit : SubsystemError<edit::EditError> {
    using SubsystemError::SubsystemError;
  };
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
