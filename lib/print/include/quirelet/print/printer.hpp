#pragma once
// Handing work to a printer. This platform has no printer back-end: a print job is always
// refused with a fixed text, and the user saves the print-ready PDF instead. A printer's own
// preferences window is started from the system's printer user interface.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/print/print_error.hpp"

namespace quirelet::print {

enum class Duplex : std::uint8_t { Off = 0, LongEdge = 1, ShortEdge = 2 };

struct PrintJob {
  std::optional<std::string> printer;  // none for the default printer
  std::uint32_t copies = 1;
  bool collate = true;
  Duplex duplex = Duplex::Off;
  bool grayscale = false;
  std::string title;
  std::vector<std::pair<std::string, std::string>> options;
};

inline constexpr std::string_view kPrintingUnavailable =
    "printing to a printer isn't available on this platform yet; save the print-ready PDF instead";

// Starts the system's printer user interface on the preferences of `printer` and returns once
// it has started, without waiting for it: "printui.dll,PrintUIEntry /e /n {printer}" run by
// rundll32.exe in the System32 folder of SystemRoot (C:\Windows without it). An empty name or
// one holding a double quote is refused with "not a printer name"; a program that cannot be
// started gives "the printer's preferences could not be opened: " and the system's reason.
[[nodiscard]] std::expected<void, PrintError> open_printer_preferences(const std::string& printer);

// Always PrintError::Printer with kPrintingUnavailable; nothing is sent anywhere.
[[nodiscard]] std::expected<void, PrintError> print_to_printer(std::span<const std::uint8_t> pdf, const PrintJob& job);

}  // namespace quirelet::print
