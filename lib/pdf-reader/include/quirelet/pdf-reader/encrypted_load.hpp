#pragma once
// The loading path of a file whose trailer has an Encrypt entry. Objects cannot be parsed in
// one pass there, since their strings and streams need a key that only the encryption
// dictionary (itself an object) yields: every object is first cut out as raw bytes, the
// password is checked, and only then are the objects parsed and decrypted one by one.
#include <cstdint>
#include <expected>
#include <vector>

#include "quirelet/pdf-reader/reader.hpp"

namespace quirelet::pdf_reader {

// Runs on the loading thread after the cross-reference table, the trailer and
// `object_offsets` are installed and before the largest object number is set. On success the
// document holds the decrypted objects and its encryption state, the Encrypt dictionary and
// the trailer's Encrypt entry are gone; or, when no password was given and the empty one is
// refused, the document holds only the Encrypt dictionary and keeps its Encrypt entry.
// Fails with InvalidPassword for a wrong password, with the security handler's errors, or
// with MissingXrefEntry / InvalidOffset / the parse error for an unreachable Encrypt object.
[[nodiscard]] std::expected<void, TolerantError> load_encrypted_objects(TolerantReader& reader);

// The steps of `load_encrypted_objects`, in their order, for callers that test them alone.

// An object kept inside an object stream: (object number, object stream number, index).
struct CompressedMember {
  std::uint32_t number = 0;
  std::uint32_t container = 0;
  std::uint16_t index = 0;
};
// Cuts every Normal entry's object out of the file into `reader.raw_objects` under the id of
// its own header; returns the Compressed entries in ascending object number.
[[nodiscard]] std::vector<CompressedMember> collect_raw_objects(TolerantReader& reader);
// Loads the object that the trailer's Encrypt reference names into the object table.
[[nodiscard]] std::expected<void, TolerantError> load_encrypt_dictionary(TolerantReader& reader);

enum class PasswordOutcome : std::uint8_t { Accepted, Required };
// Checks the empty password, then the caller's; on acceptance sets up `reader.crypt_context`.
[[nodiscard]] std::expected<PasswordOutcome, TolerantError> set_up_security_handler(TolerantReader& reader);

}  // namespace quirelet::pdf_reader
