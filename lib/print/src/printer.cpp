#include "quirelet/print/printer.hpp"

namespace quirelet::print {

std::expected<void, PrintError> print_to_printer(std::span<const std::uint8_t>, const PrintJob&) {
  return std::unexpected(PrintError::Printer{std::string(kPrintingUnavailable)});
}

}  // namespace quirelet::print
