#include "quirelet/print/printer.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace quirelet::print {

std::expected<void, PrintError> open_printer_preferences(const std::string& printer) {
  if (printer.empty() || printer.find('"') != std::string::npos) {
    return std::unexpected(PrintError::Printer{"not a printer name"});
  }
  const char* root = std::getenv("SystemRoot");
  const std::filesystem::path program =
      std::filesystem::path(root != nullptr ? root : "C:\\Windows") / "System32" / "rundll32.exe";
  const std::string path = program.string();
  // Each word is one argument of its own, so the name needs no quotes to stay whole.
  std::string words[] = {path, "printui.dll,PrintUIEntry", "/e", "/n", printer};
  char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), words[4].data(), nullptr};
  pid_t child = 0;
  if (const int failed = posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ); failed != 0) {
    return std::unexpected(
        PrintError::Printer{std::string("the printer's preferences could not be opened: ") + std::strerror(failed)});
  }
  // Nobody reads how the preferences window ended; a thread of its own collects it so that no
  // finished child lingers.
  std::thread([child] {
    int status = 0;
    (void)waitpid(child, &status, 0);
  }).detach();
  return {};
}

std::expected<void, PrintError> print_to_printer(std::span<const std::uint8_t>, const PrintJob&) {
  return std::unexpected(PrintError::Printer{std::string(kPrintingUnavailable)});
}

}  // namespace quirelet::print
