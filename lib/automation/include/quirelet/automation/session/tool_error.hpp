#pragma once
// The one failure of an automation tool call. Its text is what the command line prints and the
// MCP server sends: the carried message unchanged, nothing added.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <variant>

#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/engine_error.hpp"
#include "quirelet/engine/signature_images.hpp"
#include "quirelet/print/print_error.hpp"
#include "quirelet/sign/error.hpp"

namespace quirelet::measure {
struct MeasureError;
}

namespace quirelet::automation {

class ToolError {
 public:
  struct UnknownTool {
    std::string name;
  };
  struct InvalidArgument {
    std::string message;
  };
  struct Failed {
    std::string message;
  };
  using Kind = std::variant<UnknownTool, InvalidArgument, Failed>;

  template <class Alternative>
    requires std::is_constructible_v<Kind, Alternative>
  ToolError(Alternative kind) : kind_(std::move(kind)) {}  // NOLINT(google-explicit-constructor)

  // "the file is not a readable PDF: {detail}", the two password texts, or the detail alone.
  [[nodiscard]] static ToolError from_open_error(const engine::DocumentLoadError& error);
  [[nodiscard]] static ToolError from_engine_error(const engine::EngineError& error);
  // The signing code's display text ("malformed data: {e}", "not supported: {e}", "the password
  // is incorrect", or the plain message).
  [[nodiscard]] static ToolError from_sign_error(const sign::SignError& error);
  // A measurement's failure: its message, or the wrapped annotation error's text.
  [[nodiscard]] static ToolError from_annot_error(const measure::MeasureError& error);
  // "{path}: {error}" with the path shown as text.
  [[nodiscard]] static ToolError from_io_error(const std::filesystem::path& path, std::error_code error);
  // The error's own text, naming no path.
  [[nodiscard]] static ToolError from_io_error_text(std::error_code error);
  // "{text}: {error}" with a path argument as the caller wrote it.
  [[nodiscard]] static ToolError from_argument_io_error(std::string_view text, std::error_code error);
  [[nodiscard]] static ToolError from_string(std::string text) { return Failed{std::move(text)}; }
  // The argument errors of a malformed `quads` or `strokes` argument of a comment.
  [[nodiscard]] static ToolError quads_shape() { return invalid_argument("quads must be arrays of 8 numbers"); }
  [[nodiscard]] static ToolError strokes_shape() {
    return invalid_argument("strokes must be an array of arrays of [x, y] points");
  }
  [[nodiscard]] static ToolError failure(std::string_view text) { return Failed{std::string(text)}; }
  [[nodiscard]] static ToolError invalid_argument(std::string text) { return InvalidArgument{std::move(text)}; }
  // A handler that collected coordinates itself and found a count other than four.
  [[nodiscard]] static ToolError rect_shape() { return InvalidArgument{"rect must be 4 numbers"}; }
  // page_extract with `separate` but no usable `out_dir`, whatever the reader found.
  [[nodiscard]] static ToolError separate_without_out_dir() { return InvalidArgument{"separate files need out_dir"}; }
  [[nodiscard]] static ToolError from_png_error(std::string message) { return Failed{std::move(message)}; }
  // The comment, Fill & Sign and page-text tools' errors of one fixed message each.
  [[nodiscard]] static ToolError ink_without_strokes() { return InvalidArgument{"ink needs `strokes`"}; }
  [[nodiscard]] static ToolError at_not_finite() { return InvalidArgument{"at must be finite"}; }
  [[nodiscard]] static ToolError empty_signature_text() { return InvalidArgument{"text has nothing to draw"}; }
  [[nodiscard]] static ToolError at_shape() { return InvalidArgument{"at must be [x, y]"}; }
  // The measuring, signing, printing and form tools' errors of one fixed message each.
  [[nodiscard]] static ToolError calibration_without_distance() {
    return Failed{"calibration needs a real-world distance"};
  }
  [[nodiscard]] static ToolError precision_range() { return Failed{"precision must be between 0 and 6"}; }
  [[nodiscard]] static ToolError certify_level() { return InvalidArgument{"certify must be 1, 2 or 3"}; }
  [[nodiscard]] static ToolError custom_scale_missing() { return InvalidArgument{"custom needs scale (percent)"}; }
  [[nodiscard]] static ToolError signature_rect_too_small() {
    return InvalidArgument{"the signature rectangle is too small"};
  }
  [[nodiscard]] static ToolError mask_missing() { return InvalidArgument{R"(mask needs "mask")"}; }
  [[nodiscard]] static ToolError field_not_on_page(std::string_view field) {
    return Failed{std::string(field) + " is not on a page"};
  }
  [[nodiscard]] static ToolError field_without_widget() { return Failed{"this field has no widget"}; }
  [[nodiscard]] static ToolError flags_not_object() { return InvalidArgument{"flags must be an object of booleans"}; }
  // "the digital ID password is incorrect" for the wrong password, else from_sign_error.
  [[nodiscard]] static ToolError from_digital_id_error(const sign::SignError& error);
  // The print layout refusing a request, and sending the print file failing, with its text.
  [[nodiscard]] static ToolError print_argument(const print::PrintError& error);
  [[nodiscard]] static ToolError from_print_error(const print::PrintError& error);
  // A signature image that can't be imported, with the import's own text.
  [[nodiscard]] static ToolError from_signature_image_error(const engine::SignatureImageError& error) {
    return InvalidArgument{error.describe()};
  }

  [[nodiscard]] const Kind& kind() const noexcept { return kind_; }
  // "unknown tool {name}", or the carried message.
  [[nodiscard]] std::string text() const;
  void describe(std::string& sink) const { sink += text(); }

 private:
  Kind kind_;
};

}  // namespace quirelet::automation
