// RC4 as the standard security handler uses it: the shared cipher of the cryptographic library.
#include "quirelet/crypt/primitives.hpp"
#include "quirelet/pdf-reader/security.hpp"

namespace quirelet::pdf_reader {

Bytes rc4(ByteView key, ByteView data) {
  return crypt::rc4(key, data);
}

}  // namespace quirelet::pdf_reader
