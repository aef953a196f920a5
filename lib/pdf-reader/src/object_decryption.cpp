// The table of named crypt filters, and the walk that decrypts one indirect object.
#include "quirelet/pdf-reader/object_decryption.hpp"

#include <algorithm>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/pdf-reader/stream_filters.hpp"

namespace quirelet::pdf_reader {
namespace {

bool name_equals(ByteView name, std::string_view text) noexcept {
  return base::text_view(name) == text;
}

// The dictionary under `key` as stored, or null.
const TolerantDictionary* dictionary_entry(const TolerantDictionary& dict, std::string_view key) {
  const auto value = dict.get(key);
  if (!value) return nullptr;
  const auto dictionary = (*value)->as_dictionary();
  return dictionary ? *dictionary : nullptr;
}

std::optional<ByteView> name_entry(const TolerantDictionary& dict, std::string_view key) {
  const auto value = dict.get(key);
  if (!value) return std::nullopt;
  const auto name = (*value)->as_name();
  if (!name) return std::nullopt;
  return *name;
}

// The filter a CF entry declares, or null when the entry is to be skipped.
std::shared_ptr<const CryptFilter> filter_of_entry(const TolerantObject& value) {
  const auto dict = value.as_dictionary();
  if (!dict) return nullptr;
  if ((*dict)->has("Type") && !(*dict)->has_type("CryptFilter")) return nullptr;
  const auto method = name_entry(**dict, "CFM");
  if (!method || name_equals(*method, "Identity")) return std::make_shared<const IdentityCryptFilter>();
  if (name_equals(*method, "V2")) return std::make_shared<const Rc4CryptFilter>();
  if (name_equals(*method, "AESV2")) return std::make_shared<const Aes128CryptFilter>();
  if (name_equals(*method, "AESV3")) return std::make_shared<const Aes256CryptFilter>();
  return nullptr;
}

// A stream with its own Crypt filter in the chain names it in DecodeParms; without a
// parameter dictionary the Crypt entry is ignored.
std::shared_ptr<const CryptFilter> own_stream_filter(const TolerantCryptContext& context,
                                                     const TolerantStream& stream) {
  const auto names = stream.filters();
  if (!names) return nullptr;
  const bool has_crypt = std::ranges::any_of(*names, [](ByteView name) { return name_equals(name, "Crypt"); });
  if (!has_crypt) return nullptr;
  const TolerantDictionary* params = dictionary_entry(stream.dictionary, "DecodeParms");
  if (params == nullptr) return nullptr;
  if (const auto name = name_entry(*params, "Name")) {
    const auto found = context.crypt_filters.find(Bytes(name->begin(), name->end()));
    if (found != context.crypt_filters.end()) return found->second;
  }
  return std::make_shared<const IdentityCryptFilter>();
}

std::expected<Bytes, TolerantDecryptionError> run_filter(const CryptFilter& filter, const TolerantCryptContext& context,
                                                         std::uint32_t number, std::uint16_t generation,
                                                         ByteView data) {
  const auto key = filter.compute_key(context.file_key, number, generation);
  if (!key) return std::unexpected(key.error());
  return filter.decrypt(*key, data);
}

struct Decryptor {
  const TolerantCryptContext& context;
  std::uint32_t number;
  std::uint16_t generation;

  // Without the file key only what is not encrypted can be read: a file that encrypts only its
  // attachments is opened without their password so its pages show, the attachments staying
  // ciphertext (the object layer opens such files the same way).
  bool stays_as_stored(const CryptFilter& filter) const noexcept {
    return context.embedded_files_locked && filter.method_name() != "Identity";
  }

  std::expected<void, TolerantDecryptionError> operator()(TolerantObject& object) const {
    auto& value = object.value();
    if (auto* string = std::get_if<TolerantString>(&value)) {
      const auto filter = string_crypt_filter(context);
      if (stays_as_stored(*filter)) return {};
      auto plain = run_filter(*filter, context, number, generation, string->bytes);
      if (!plain) return std::unexpected(plain.error());
      string->bytes = std::move(*plain);
      return {};
    }
    if (auto* array = std::get_if<TolerantArray>(&value)) {
      for (TolerantObject& element : *array) {
        if (auto done = (*this)(element); !done) return done;
      }
      return {};
    }
    if (auto* dict = std::get_if<TolerantDictionary>(&value)) {
      if (!context.params.encrypt_metadata && dict->has_type("Metadata")) return {};
      for (auto& entry : dict->entries()) {
        if (auto done = (*this)(entry.value); !done) return done;
      }
      return {};
    }
    if (auto* stream = std::get_if<TolerantStream>(&value)) return decrypt_stream(*stream);
    return {};
  }

  std::expected<void, TolerantDecryptionError> decrypt_stream(TolerantStream& stream) const {
    // Cross-reference streams are never encrypted; Metadata may be kept in clear.
    if (stream.dictionary.has_type("XRef")) return {};
    if (!context.params.encrypt_metadata && stream.dictionary.has_type("Metadata")) return {};
    std::shared_ptr<const CryptFilter> filter = own_stream_filter(context, stream);
    // An attachment's stream follows /EFF when the file names one, as the object layer reads it;
    // decrypting it under /StmF would turn a file's own bytes into noise.
    if (!filter)
      filter = stream.dictionary.has_type("EmbeddedFile") ? embedded_file_crypt_filter(context)
                                                          : stream_crypt_filter(context);
    if (stays_as_stored(*filter)) return {};
    auto plain = run_filter(*filter, context, number, generation, stream.content);
    if (!plain) return std::unexpected(plain.error());
    stream.set_content(std::move(*plain));
    return {};
  }
};

}  // namespace

CryptFilterTable build_crypt_filter_table(const TolerantDocument& document) {
  CryptFilterTable table;
  const auto encrypt = document.encryption_dictionary();
  if (!encrypt) return table;
  const TolerantDictionary* filters = dictionary_entry(**encrypt, "CF");
  if (filters == nullptr) return table;
  for (const auto& entry : filters->entries()) {
    if (auto filter = filter_of_entry(entry.value)) table.insert_or_assign(entry.key, std::move(filter));
  }
  return table;
}

std::expected<void, TolerantDecryptionError> decrypt_object(const TolerantCryptContext& context, std::uint32_t number,
                                                            std::uint16_t generation, TolerantObject& object) {
  return Decryptor{context, number, generation}(object);
}

}  // namespace quirelet::pdf_reader
