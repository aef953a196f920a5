// The signature dictionary a signature vouches for is the one inside its signed bytes. An update
// can rewrite the dictionary's reason, name or time and point the field at the rewritten copy;
// what the report shows and which time the certificate is judged at come from the signed copy.
#include "quirelet/sign/pdf_signature_fields.hpp"
#include "quirelet/sign/validation_cache.hpp"
#include "signature_checks.hpp"

namespace quirelet::sign {
namespace {

bool same_byte_range(const cos::CosDocument& document, const cos::CosDictionary& dict,
                     const std::optional<std::vector<double>>& range) {
  return range && number_array_entry(document, dict, "ByteRange") == range;
}

}  // namespace

std::optional<SignedDictionary> signed_signature_dictionary(const ValidationInput& input,
                                                            std::optional<cos::ObjectId> value_id,
                                                            const cos::CosDictionary& value, std::uint64_t end) {
  auto revision = load_signed_revision(input.cache, input.file, end);
  if (!revision) return std::nullopt;
  const auto range = number_array_entry(input.document, value, "ByteRange");
  if (value_id) {
    const cos::ObjectRef object = revision->get_object(value_id->number);
    const cos::CosDictionary* dict = dictionary_of(*object);
    if (dict != nullptr && same_byte_range(*revision, *dict, range))
      return SignedDictionary{std::move(*revision), *dict};
  }
  for (const SignatureValue& candidate : signature_values(*revision)) {
    const cos::CosDictionary* dict = dictionary_of(*candidate.dictionary);
    if (dict != nullptr && same_byte_range(*revision, *dict, range))
      return SignedDictionary{std::move(*revision), *dict};
  }
  return std::nullopt;
}

}  // namespace quirelet::sign
