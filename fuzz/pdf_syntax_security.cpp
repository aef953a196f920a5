// Fuzz target for the renderer's security handler: an encryption dictionary, a file identifier,
// a password and one object's data are cut from the input; the setup runs and, when it accepts,
// the data are decrypted as a string and as stream data. Invariants: decryption never grows
// the data (RC4 keeps its length, AES loses at least the 16-byte vector) and a method None
// gives the data back unchanged.
//
// Input layout:
//   byte 0       /V (low 3 bits: 0..7)
//   byte 1       /R (low 3 bits: 0..7)
//   byte 2       /Length: 0 absent, else the byte times 2
//   byte 3       bit 0 /EncryptMetadata, bits 1-2 /StmF method, bits 3-4 /StrF method,
//                bit 5 /StmF absent, bit 6 /StrF absent
//   then five fields, each one length byte and that many bytes: /O, /U, /OE, /UE, password
//   then 16 bytes of file identifier, the rest the data
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/pdf-syntax/security.hpp"

namespace {

using namespace quirelet::pdf_syntax;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

struct Input {
  std::span<const std::uint8_t> rest;

  std::uint8_t byte() {
    if (rest.empty()) return 0;
    const std::uint8_t b = rest.front();
    rest = rest.subspan(1);
    return b;
  }
  std::span<const std::uint8_t> take(std::size_t count) {
    const auto out = rest.first(std::min(count, rest.size()));
    rest = rest.subspan(out.size());
    return out;
  }
  std::vector<std::uint8_t> field() {
    const auto bytes = take(byte());
    return {bytes.begin(), bytes.end()};
  }
};

constexpr CryptMethod kMethods[] = {CryptMethod::None, CryptMethod::V2, CryptMethod::AESV2, CryptMethod::AESV3};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{{data, size}};
  EncryptionEntries e;
  e.filter = "Standard";
  e.v = in.byte() & 7;
  e.r = in.byte() & 7;
  if (const std::uint8_t length = in.byte(); length != 0) e.length = static_cast<std::uint16_t>(length * 2);
  const std::uint8_t flags = in.byte();
  e.encrypt_metadata = (flags & 1) != 0;
  e.crypt_filters = {{"A", kMethods[(flags >> 1) & 3]}, {"B", kMethods[(flags >> 3) & 3]}};
  if ((flags & 0x20) == 0) e.stm_f = "A";
  if ((flags & 0x40) == 0) e.str_f = "B";
  e.o = in.field();
  e.u = in.field();
  e.oe = in.field();
  e.ue = in.field();
  e.p = -4;
  const std::vector<std::uint8_t> password = in.field();
  const auto file_id = in.take(16);
  const auto object = in.rest;

  const auto handler = setup_security_handler(e, file_id, password);
  if (!handler) return 0;
  for (const CryptTarget target : {CryptTarget::String, CryptTarget::StreamData}) {
    const auto plain = handler->decrypt(7, 0, object, target);
    if (!plain) continue;
    check(plain->size() <= object.size());
    const CryptMethod method = target == CryptTarget::String ? handler->string_method : handler->stream_method;
    if (handler->kind != HandlerKind::Rc4 && method == CryptMethod::None) check(std::ranges::equal(*plain, object));
  }
  return 0;
}
