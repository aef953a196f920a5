/*
 * Converts the errors of the engine, signing, printing, measuring and file layers into ToolError,
 * and gives back the text shown for it. The conversions differ in two things: whether the caller's
 * argument is blamed (InvalidArgument) or the operation (Failed), and whether a path is put before
 * the message.
 */
#include "quirelet/automation/session/tool_error.hpp"

#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/measure/measure_error.hpp"

namespace quirelet::automation {

ToolError ToolError::from_open_error(const engine::DocumentLoadError& error) {
  // The open error's own text already has the wording tool callers see.
  return Failed{error.describe()};
}

ToolError ToolError::from_engine_error(const engine::EngineError& error) {
  return Failed{error.describe()};
}

ToolError ToolError::from_sign_error(const sign::SignError& error) {
  return Failed{error.fmt()};
}

ToolError ToolError::from_digital_id_error(const sign::SignError& error) {
  // A wrong password is something the caller can correct, so it alone becomes an invalid argument;
  // other signing errors stay failures.
  if (error.is<sign::SignError::WrongPassword>()) return InvalidArgument{"the digital ID password is incorrect"};
  return from_sign_error(error);
}

ToolError ToolError::print_argument(const print::PrintError& error) {
  return InvalidArgument{error.fmt()};
}

ToolError ToolError::from_annot_error(const measure::MeasureError& error) {
  return Failed{error.describe()};
}

ToolError ToolError::from_print_error(const print::PrintError& error) {
  return Failed{error.fmt()};
}

ToolError ToolError::from_io_error(const std::filesystem::path& path, std::error_code error) {
  return Failed{convert_path_to_text(path) + ": " + error.message()};
}

ToolError ToolError::from_io_error_text(std::error_code error) {
  return Failed{error.message()};
}

// Uses the path as the caller typed it, not the resolved one.
ToolError ToolError::from_argument_io_error(std::string_view text, std::error_code error) {
  return Failed{std::string(text) + ": " + error.message()};
}

std::string ToolError::text() const {
  if (const auto* unknown = std::get_if<UnknownTool>(&kind_)) return "unknown tool " + unknown->name;
  if (const auto* invalid = std::get_if<InvalidArgument>(&kind_)) return invalid->message;
  // Failed is the one kind left here. If kind_ gained another alternative without a test above,
  // std::get would throw.
  return std::get<Failed>(kind_).message;
}

}  // namespace quirelet::automation
