// The walk that decrypts an object read from an encrypted file, or encrypts one being written.
#include <string_view>
#include <vector>

#include "quirelet/cos/security.hpp"

namespace quirelet::cos {
namespace {

class ObjectCrypter {
 public:
  ObjectCrypter(const StandardSecurityHandler& handler, std::uint32_t number, std::uint16_t generation,
                CryptDirection direction)
      : handler_(handler), number_(number), generation_(generation), direction_(direction) {}

  CosObject walk(const CosObject& object) const {
    switch (object.kind()) {
      case CosKind::String: return string(*object.as_string());
      case CosKind::Array: {
        CosArray out;
        out.reserve(object.as_array()->size());
        for (const CosObject& element : *object.as_array()) out.push_back(walk(element));
        return out;
      }
      case CosKind::Dictionary: return dictionary(*object.as_dictionary());
      case CosKind::Stream: return stream(*object.as_stream());
      default: return object.clone();
    }
  }

 private:
  Bytes run(CryptMethod method, std::span<const std::uint8_t> data) const {
    return crypt_data(handler_.file_key, method, number_, generation_, data, direction_);
  }

  CosObject string(const CosString& in) const {
    // Written strings are always hexadecimal: ciphertext is binary and would need escaping.
    const bool hex = direction_ == CryptDirection::Encrypt ? true : in.hex;
    return CosString{run(crypt_method_for(handler_.dict, CryptSelector::strings()), in.bytes), hex};
  }

  CosDictionary dictionary(const CosDictionary& in) const {
    CosDictionary out;
    out.entries().reserve(in.size());
    for (const CosDictEntry& entry : in.entries()) out.entries().push_back({entry.key, walk(entry.value)});
    return out;
  }

  CosObject stream(const CosStream& in) const {
    CosStream out{dictionary(in.dict), in.data, in.start, in.end};
    const auto method = stream_method(in.dict);
    if (!method) return out;  // exempt: shares the input's buffer and range
    Bytes data = run(*method, in.raw());
    const auto size = data.size();
    out.data = SharedBytes(std::move(data));
    out.start = 0;
    out.end = size;
    return out;
  }

  // Nothing for exempt streams, whose data are never encrypted, and for data whose key the
  // document was opened without: those stay as stored, both ways.
  std::optional<CryptMethod> stream_method(const CosDictionary& dict) const {
    const auto type = dict.get_name("Type");
    if (type == "XRef" || (type == "Metadata" && !handler_.dict.encrypt_metadata)) return std::nullopt;
    const CryptMethod method = selected_method(dict, type);
    if (method != CryptMethod::None && handler_.embedded_files_locked) return std::nullopt;
    return method;
  }

  CryptMethod selected_method(const CosDictionary& dict, std::optional<std::string_view> type) const {
    if (const auto name = crypt_filter_name(dict)) return crypt_method_for(handler_.dict, CryptSelector::named(*name));
    if (type == "EmbeddedFile") return crypt_method_for(handler_.dict, CryptSelector::embedded_files());
    return crypt_method_for(handler_.dict, CryptSelector::streams());
  }

  // The /Name of the parameters of a Crypt step in /Filter, Identity when it has none; nothing
  // without a Crypt step.
  static std::optional<std::string_view> crypt_filter_name(const CosDictionary& dict) {
    std::vector<std::string_view> names;
    if (const CosObject* filter = dict.get("Filter")) {
      if (const auto name = filter->name()) names.push_back(*name);
      if (const CosArray* array = filter->as_array()) {
        for (const CosObject& element : *array) {
          if (const auto name = element.name()) names.push_back(*name);
        }
      }
    }
    std::size_t position = 0;
    while (position < names.size() && names[position] != "Crypt") ++position;
    if (position == names.size()) return std::nullopt;

    const CosDictionary* params = nullptr;
    if (const CosObject* decode_parms = dict.get("DecodeParms")) {
      if (position == 0 && decode_parms->as_dictionary()) params = decode_parms->as_dictionary();
      const CosArray* array = decode_parms->as_array();
      if (array != nullptr && position < array->size()) params = (*array)[position].dictionary_of();
    }
    const auto name = params != nullptr ? params->get_name("Name") : std::nullopt;
    return name ? *name : std::string_view("Identity");
  }

  const StandardSecurityHandler& handler_;
  std::uint32_t number_;
  std::uint16_t generation_;
  CryptDirection direction_;
};

}  // namespace

CosObject crypt_object(const CosObject& object, const StandardSecurityHandler& handler, std::uint32_t number,
                       std::uint16_t generation, CryptDirection direction) {
  return ObjectCrypter(handler, number, generation, direction).walk(object);
}

}  // namespace quirelet::cos
