#pragma once
// The trusted certificates as the settings record keeps them (PEM texts) and as the engine
// keeps them (certificates), both ways.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quirelet/sign/certificate.hpp"

namespace quirelet::gui {

// Walks the stored texts: each call yields the next certificate they hold, or none at the end.
// A text that does not read is skipped; a text holding several certificates yields each in turn.
class TrustedTexts {
 public:
  explicit TrustedTexts(std::span<const std::string> texts) : texts_(texts) {}
  [[nodiscard]] std::optional<sign::Certificate> next_trusted_certificate();

 private:
  std::span<const std::string> texts_;
  std::vector<sign::Certificate> held_;
  std::size_t next_held_ = 0;
};

// Every certificate the texts hold, in order.
[[nodiscard]] std::vector<sign::Certificate> trusted_certificates_from_texts(std::span<const std::string> texts);

// One PEM text per certificate, in order.
[[nodiscard]] std::vector<std::string> trusted_certificate_texts(std::span<const sign::Certificate> certificates);

}  // namespace quirelet::gui
