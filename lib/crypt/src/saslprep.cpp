#include "quirelet/crypt/saslprep.hpp"

#include <idn-free.h>
#include <stringprep.h>

#include <memory>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::crypt {
namespace {

struct IdnFree {
  void operator()(char* p) const noexcept { idn_free(p); }
};

}  // namespace

std::expected<std::string, SaslprepError> saslprep(std::string_view text) {
  const std::span<const std::uint8_t> bytes = base::byte_view(text);
  // libidn reads a NUL-terminated string: an embedded NUL would silently cut the password, and
  // U+0000 is prohibited anyway.
  if (!base::is_valid_utf8(bytes)) return std::unexpected(SaslprepError::NotUtf8);
  if (text.find('\0') != std::string_view::npos) return std::unexpected(SaslprepError::Rejected);
  const std::string input(text);
  char* raw = nullptr;
  const int rc = stringprep_profile(input.c_str(), &raw, "SASLprep", STRINGPREP_NO_UNASSIGNED);
  const std::unique_ptr<char, IdnFree> out(raw);
  if (rc != STRINGPREP_OK || !out) return std::unexpected(SaslprepError::Rejected);
  return std::string(out.get());
}

}  // namespace quirelet::crypt
