// The encryption dictionary as the file holds it, read into plain values and written back.
#include <limits>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/security.hpp"

namespace quirelet::cos {
namespace {

// A Reference stands for the object it names; anything else for itself.
ObjectRef followed(const CosDocument& document, const CosObject* value) {
  // An absent key gives null here, so callers can pass the result of dict.get directly and test
  // only what comes back.
  if (value == nullptr) return nullptr;
  return document.resolve(*value);
}

// The number rule of dictionary lookups (Integer, or finite integral Real with saturation),
// applied to a value that does not sit in a dictionary of its own.
std::optional<std::int64_t> number_of(const CosObject* value) {
  if (value == nullptr) return std::nullopt;
  CosDictionary holder;
  holder.set("n", value->clone());
  return holder.get_integer("n");
}

// Unlike a plain get_integer on the dictionary, this also reads a number stored as an object of
// its own. `value` keeps that object alive while number_of reads it through a bare pointer.
std::optional<std::int64_t> followed_number(const CosDocument& document, const CosDictionary& dict,
                                            std::string_view key) {
  const ObjectRef value = followed(document, dict.get(key));
  return value ? number_of(value.get()) : std::nullopt;
}

// There is no document to resolve with, so a name given by reference is not followed; it yields
// the fallback, as an absent key does.
std::string direct_name(const CosDictionary& dict, std::string_view key, std::string_view fallback) {
  const auto name = dict.get_name(key);
  return std::string(name ? *name : fallback);
}

// An absent /CFM compares unequal to each name and ends up as None, together with unknown names.
CryptMethod method_of(const CosDictionary& filter) {
  const auto cfm = filter.get_name("CFM");
  if (cfm == "AESV2") return CryptMethod::AesV2;
  if (cfm == "AESV3") return CryptMethod::AesV3;
  if (cfm == "V2") return CryptMethod::Rc4;
  return CryptMethod::None;
}

std::vector<CryptFilterEntry> read_crypt_filters(const CosDocument& document, const CosDictionary& dict) {
  std::vector<CryptFilterEntry> out;
  // `filters` points into the object `cf` holds, so `cf` must live until the loop is done. A /CF
  // that is absent or no dictionary gives an empty list, and an entry that is no dictionary is
  // skipped.
  const ObjectRef cf = followed(document, dict.get("CF"));
  const CosDictionary* filters = cf ? cf->dictionary_of() : nullptr;
  if (filters == nullptr) return out;
  for (const CosDictEntry& entry : filters->entries()) {
    const ObjectRef value = followed(document, &entry.value);
    if (const CosDictionary* filter = value ? value->dictionary_of() : nullptr)
      out.push_back({entry.key, method_of(*filter), filter->get_name("AuthEvent") == "EFOpen"});
  }
  return out;
}

// A /Length of 32 or less in a crypt filter counts bytes, anything larger bits.
std::int64_t crypt_filter_length_bits(const CosDocument& document, const CosDictionary& dict) {
  // Each step passes null on to the next, so a missing /CF, /StdCF or /Length ends at the 128-bit
  // default.
  const ObjectRef cf = followed(document, dict.get("CF"));
  const CosDictionary* filters = cf ? cf->dictionary_of() : nullptr;
  const ObjectRef std_cf = filters != nullptr ? followed(document, filters->get("StdCF")) : nullptr;
  const CosDictionary* filter = std_cf ? std_cf->dictionary_of() : nullptr;
  const auto length = filter != nullptr ? filter->get_integer("Length") : std::nullopt;
  if (!length) return 128;
  // A /Length of 16 becomes 128 bits and 32 becomes 256, while 128 is taken as bits already.
  if (*length > 32) return *length;
  // Only very negative values could overflow when multiplied by 8, since larger ones have returned
  // by now; they saturate at the minimum.
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min() / 8;
  return *length < kLowest ? std::numeric_limits<std::int64_t>::min() : *length * 8;
}

void set_hex_string(CosDictionary& dict, std::string key, const Bytes& bytes) {
  dict.set(std::move(key), CosString{bytes, true});
}

}  // namespace

// An absent entry and one that is not a string both come back as empty bytes, so a caller can't
// tell them from an empty string.
Bytes read_string_entry(const CosDocument& document, const CosDictionary& dict, std::string_view key) {
  const ObjectRef value = followed(document, dict.get(key));
  const CosString* string = value ? value->as_string() : nullptr;
  return string != nullptr ? string->bytes : Bytes();
}

EncryptionDict read_encryption_dict(const CosDocument& document, const CosDictionary& dict) {
  EncryptionDict out;
  out.filter = direct_name(dict, "Filter", "");
  out.v = followed_number(document, dict, "V").value_or(0);
  out.r = followed_number(document, dict, "R").value_or(0);
  // /V decides where the key length comes from, so it is read first. From 5 on the length is fixed
  // and any /Length is ignored; 4 takes it from the crypt filter; lower values use the top-level
  // /Length, or 40. With /V 2 and no /Length, length is 40 but length_known is false.
  if (out.v >= 5) {
    out.length = 256;
  } else if (out.v == 4) {
    out.length = crypt_filter_length_bits(document, dict);
  } else {
    const auto length = followed_number(document, dict, "Length");
    out.length = length.value_or(40);
    // Only /V 2 leaves the length to the writer; /V 1 is 40 bits by definition.
    out.length_known = length.has_value() || out.v != 2;
  }
  // Writers store the permission bits either signed or unsigned. Keeping the low 32 bits makes
  // both forms equal: 4294967292 and -4 both read as -4.
  if (const auto p = followed_number(document, dict, "P"))
    out.p = static_cast<std::int32_t>(static_cast<std::uint32_t>(*p));
  out.o = read_string_entry(document, dict, "O");
  out.u = read_string_entry(document, dict, "U");
  out.oe = read_string_entry(document, dict, "OE");
  out.ue = read_string_entry(document, dict, "UE");
  out.perms = read_string_entry(document, dict, "Perms");
  out.crypt_filters = read_crypt_filters(document, dict);
  // Identity means no encryption and is the PDF default for these two. /EFF falls back to an empty
  // name instead, which keeps an absent entry distinct from a written Identity.
  out.stm_f = direct_name(dict, "StmF", "Identity");
  out.str_f = direct_name(dict, "StrF", "Identity");
  out.eff = direct_name(dict, "EFF", "");
  if (const CosObject* value = dict.get("EncryptMetadata"); value != nullptr && value->as_bool() != nullptr)
    out.encrypt_metadata = *value->as_bool();
  return out;
}

// Builds a dictionary with direct values only, so read_encryption_dict can read it without
// following a reference. /Filter is always Standard, whatever dict.filter holds.
CosDictionary encryption_dictionary_object(const EncryptionDict& dict) {
  CosDictionary out;
  out.set("Filter", CosObject::new_name("Standard"));
  out.set("V", dict.v);
  out.set("R", dict.r);
  out.set("Length", dict.length);
  set_hex_string(out, "O", dict.o);
  set_hex_string(out, "U", dict.u);
  out.set("P", std::int64_t{dict.p});
  // Crypt filters exist only from /V 4 on, so older dictionaries are complete here.
  if (dict.v <= 3) return out;

  CosDictionary filters;
  for (const CryptFilterEntry& entry : dict.crypt_filters) {
    CosDictionary filter;
    const bool aes256 = entry.method == CryptMethod::AesV3;
    filter.set("Type", CosObject::new_name("CryptFilter"));
    filter.set("CFM", CosObject::new_name(aes256 ? "AESV3" : "AESV2"));
    // Counted in bytes, unlike the top-level /Length in bits; crypt_filter_length_bits turns 16
    // back into 128.
    filter.set("Length", aes256 ? 32 : 16);
    filter.set("AuthEvent", CosObject::new_name("DocOpen"));
    filters.set(entry.name, std::move(filter));
  }
  out.set("CF", std::move(filters));
  out.set("StmF", CosObject::new_name(dict.stm_f));
  out.set("StrF", CosObject::new_name(dict.str_f));
  // Written only when false, because readers take an absent entry as true.
  if (!dict.encrypt_metadata) out.set("EncryptMetadata", false);
  // /V is at least 4 here, so this means 5 and up, where the file key is stored encrypted in /OE
  // and /UE.
  if (dict.v != 4) {
    set_hex_string(out, "OE", dict.oe);
    set_hex_string(out, "UE", dict.ue);
    set_hex_string(out, "Perms", dict.perms);
  }
  return out;
}

}  // namespace quirelet::cos
