/*
 * Turns stored PEM texts into certificates and back. Reading goes through a walker that parses one
 * text at a time and hands out its certificates before it touches the next. The walker only views
 * the texts, so they must outlive it.
 */
#include "signing/trusted_texts.hpp"

#include "quirelet/base/byte_views.hpp"
#include "quirelet/sign/trust_list.hpp"

namespace quirelet::gui {

std::optional<sign::Certificate> TrustedTexts::next_trusted_certificate() {
  // A loop, because a text may yield nothing. With an unreadable text followed by one holding two
  // certificates, the first call passes over the former and returns the first certificate, the
  // second call returns the other, and the third returns none.
  while (next_held_ == held_.size()) {
    if (texts_.empty()) return std::nullopt;
    auto read = sign::read_certificates(base::byte_view(texts_.front()));
    texts_ = texts_.subspan(1);
    held_ = read ? std::move(*read) : std::vector<sign::Certificate>{};
    next_held_ = 0;
  }
  return std::move(held_[next_held_++]);
}

std::vector<sign::Certificate> trusted_certificates_from_texts(std::span<const std::string> texts) {
  std::vector<sign::Certificate> certificates;
  TrustedTexts walk(texts);
  while (auto certificate = walk.next_trusted_certificate()) certificates.push_back(std::move(*certificate));
  return certificates;
}

std::vector<std::string> trusted_certificate_texts(std::span<const sign::Certificate> certificates) {
  std::vector<std::string> texts;
  texts.reserve(certificates.size());
  for (const sign::Certificate& certificate : certificates) texts.push_back(certificate.to_pem());
  return texts;
}

}  // namespace quirelet::gui
