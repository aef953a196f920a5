#pragma once
// Serial numbers are compared as unsigned magnitudes: an INTEGER's content may carry one 0x00
// in front that only keeps the value positive.
#include "quirelet/sign/der.hpp"

namespace quirelet::sign::detail {

inline Bytes without_sign_octet(ByteView serial) {
  if (serial.size() > 1 && serial[0] == 0) return Bytes(serial.begin() + 1, serial.end());
  return Bytes(serial.begin(), serial.end());
}

}  // namespace quirelet::sign::detail
