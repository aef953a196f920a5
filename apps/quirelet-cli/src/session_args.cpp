/*
 * Builds an automation session whose root is either unset or an existing folder in canonical form;
 * the first check that fails ends the build with an error naming the folder as it was given.
 */
#include "session_args.hpp"

#include <filesystem>

namespace quirelet::cli {

std::expected<automation::ToolSession, CliError> build_session_from_args(Words words) {
  return build_session_with_root(option_value(words, "--root"));
}

std::expected<automation::ToolSession, CliError> build_session_with_root(const std::optional<std::string>& dir) {
  automation::ToolSession session;
  if (!dir) return session;
  const auto refuse = [&](const std::string& why) {
    return std::unexpected(CliError::message("--root " + *dir + ": " + why));
  };
  std::error_code error;
  // Canonical, links resolved: the confinement compares canonical paths with this root.
  std::filesystem::path root = std::filesystem::canonical(*dir, error);
  // A path that does not exist is refused here, as canonical needs every component to exist.
  if (error) return refuse(error.message());
  const std::filesystem::file_status status = std::filesystem::status(root, error);
  if (error) return refuse(error.message());
  if (!std::filesystem::is_directory(status)) return refuse("the root must be a folder");
  session.root = std::move(root);
  return session;
}

}  // namespace quirelet::cli
