#pragma once
// The certificate of a new digital ID: X.509 version 3, issued by its own subject and signed with
// its own key, for digital signatures and non-repudiation.
#include <cstdint>
#include <string_view>

#include "quirelet/sign/certificate.hpp"
#include "quirelet/sign/private_key.hpp"

namespace quirelet::sign {

// notAfter is notBefore with `validity_years` added to the year; a 29 February start ends on
// 28 February when that year has no 29th.
[[nodiscard]] Result<Certificate> create_self_signed_certificate(const DistinguishedName& subject,
                                                                 const SigningKey& key, const UtcDateTime& not_before,
                                                                 std::uint32_t validity_years, ByteView serial);
// The serial of a new digital ID, derived from its name and the moment (seconds since 1970): the
// same name made in the same second gives the same serial, other names or seconds differ.
[[nodiscard]] Bytes new_id_serial(std::string_view name, std::uint64_t seconds);
// SEQUENCE { extnID, BOOLEAN TRUE only when critical, OCTET STRING value }.
[[nodiscard]] Bytes encode_extension(std::string_view oid, bool critical, ByteView value);

}  // namespace quirelet::sign
