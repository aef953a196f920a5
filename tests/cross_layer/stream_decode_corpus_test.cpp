// Every stream of the corpus that both the object layer and the renderer can decode (the same
// byte-oriented filters, read the same way) decodes to the same bytes in both. Where the bytes
// differ, the difference must be one the two layers make on purpose: damaged data (the object
// layer keeps what it decoded before the damage; the renderer refuses malformed ASCIIHex,
// ASCII85, RunLength and LZW data and recovers damaged Flate data its own way, but must then
// yield something wherever the object layer does), a predictor row cut short, a wrong /Length
// searched for differently, or a decryption rule only one layer has.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/crypt/security_handler.hpp"
#include "quirelet/filters/filters.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"
#include "quirelet/pdf-syntax/stream.hpp"
#include "quirelet/pdf-syntax/typed_access.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet {
namespace {

using filters::FilterKind;
using filters::FilterSpec;
using Bytes = std::vector<std::uint8_t>;

// The password the manifest names for each file that needs one; files it does not name open
// with the empty password.
std::map<std::string, std::string> manifest_passwords(const std::filesystem::path& corpus) {
  std::map<std::string, std::string> out;
  std::ifstream manifest(corpus / "manifest.tsv");
  const std::regex opens(R"(password that opens it: "([^"]*)\")");
  std::string line;
  while (std::getline(manifest, line)) {
    std::smatch match;
    if (std::regex_search(line, match, opens)) out.emplace(line.substr(0, line.find('\t')), match[1]);
  }
  return out;
}

// --- Which streams both layers decode the same way --------------------------------------------

// The five byte-oriented filters, under the names both layers accept for them.
bool byte_oriented(std::string_view name) {
  static constexpr std::string_view kNames[] = {"FlateDecode", "Fl",  "LZWDecode",     "LZW", "ASCIIHexDecode",
                                                "AHx",         "A85", "ASCII85Decode", "RL",  "RunLengthDecode"};
  return std::ranges::find(kNames, name) != std::end(kNames);
}

bool image_codec(std::string_view name) {
  static constexpr std::string_view kNames[] = {"DCTDecode",      "DCT", "JPXDecode", "JBIG2Decode",
                                                "CCITTFaxDecode", "CCF"};
  return std::ranges::find(kNames, name) != std::end(kNames);
}

// Decode parameters both layers read to the same values and both act on: direct integers in
// the ranges where neither layer falls back to its own handling of unusable values.
bool parameters_agree(const cos::CosObject* slot) {
  if (slot == nullptr || slot->is_null()) return true;
  const cos::CosDictionary* params = slot->as_dictionary();
  if (params == nullptr) return false;
  const auto value = [&](std::string_view key) -> std::optional<std::optional<std::int64_t>> {
    const cos::CosObject* entry = params->get(key);
    if (entry == nullptr) return std::optional<std::int64_t>();
    if (const std::int64_t* integer = entry->as_integer()) return std::optional<std::int64_t>(*integer);
    return std::nullopt;  // a reference or another kind: the layers read it differently
  };
  const auto predictor = value("Predictor");
  const auto colors = value("Colors");
  const auto bits = value("BitsPerComponent");
  const auto columns = value("Columns");
  const auto early = value("EarlyChange");
  if (!predictor || !colors || !bits || !columns || !early) return false;
  if (early->value_or(1) != 0 && early->value_or(1) != 1) return false;
  const std::int64_t p = predictor->value_or(1);
  if (p == 1) return true;
  if (p != 2 && (p < 10 || p > 15)) return false;
  const std::int64_t c = colors->value_or(1);
  const std::int64_t b = bits->value_or(8);
  const std::int64_t w = columns->value_or(1);
  return c >= 1 && c <= 255 && (b == 1 || b == 2 || b == 4 || b == 8 || b == 16) && w >= 1 && w <= (1 << 24);
}

// Why a stream is not compared, or nothing when both layers build the same filter chain.
std::optional<std::string> not_comparable(const cos::CosDictionary& dict) {
  // The renderer prefers /F and /DP, which the object layer does not read.
  if (dict.get("F") != nullptr || dict.get("DP") != nullptr) return "renderer-only /F or /DP key";
  const cos::CosObject* filter = dict.get("Filter");
  const cos::CosObject* parms = dict.get("DecodeParms");
  std::vector<std::string_view> names;
  std::vector<const cos::CosObject*> slots;
  if (filter == nullptr) {
    // No filter: both layers hand over the raw bytes.
  } else if (const auto name = filter->name()) {
    // A single filter takes a single dictionary in both layers; an array is the object layer's only.
    if (parms != nullptr && !parms->is_null() && parms->as_dictionary() == nullptr)
      return "parameters read differently";
    names.push_back(*name);
    slots.push_back(parms);
  } else if (const cos::CosArray* array = filter->as_array()) {
    const cos::CosArray* parm_array = parms != nullptr ? parms->as_array() : nullptr;
    if (parms != nullptr && !parms->is_null() && parm_array == nullptr) return "parameters read differently";
    for (std::size_t i = 0; i < array->size(); ++i) {
      const auto name = (*array)[i].name();
      if (!name) return "filter list not of direct names";
      names.push_back(*name);
      slots.push_back(parm_array != nullptr && i < parm_array->size() ? &(*parm_array)[i] : nullptr);
    }
  } else {
    return "filter entry of another kind";
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == "Crypt") return "Crypt filter";
    if (image_codec(names[i])) return "image codec filter";
    if (!byte_oriented(names[i])) return "unknown filter name";
    if (!parameters_agree(slots[i])) return "parameters read differently";
  }
  return std::nullopt;
}

std::string filter_text(const cos::CosDictionary& dict) {
  std::string text;
  for (const FilterSpec& spec : cos::CosStream::filter_specs(dict)) {
    if (!text.empty()) text += ' ';
    text += spec.kind.name();
    if (spec.params.predictor != 1) text += "(Predictor " + std::to_string(spec.params.predictor) + ")";
  }
  return text.empty() ? "no filter" : text;
}

// --- Judging a difference ---------------------------------------------------------------------

// What zlib, an outside judge, makes of Flate data: intact when it inflates to its end with a
// correct checksum, either as a zlib stream or as raw deflate data.
bool zlib_accepts(std::span<const std::uint8_t> data, int window_bits) {
  z_stream z{};
  if (inflateInit2(&z, window_bits) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  std::vector<Bytef> sink(1 << 16);
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = sink.data();
    z.avail_out = static_cast<uInt>(sink.size());
    status = inflate(&z, Z_NO_FLUSH);
    if (status == Z_BUF_ERROR && z.avail_out != 0) break;  // the data ended before the final block
    if (status == Z_BUF_ERROR) status = Z_OK;
  }
  inflateEnd(&z);
  return status == Z_STREAM_END;
}
bool flate_intact(std::span<const std::uint8_t> data) {
  return zlib_accepts(data, 15) || zlib_accepts(data, -15);
}

bool white_space(std::uint8_t byte) {
  return byte == 0x00 || byte == 0x09 || byte == 0x0A || byte == 0x0C || byte == 0x0D || byte == 0x20;
}

// ASCIIHex data up to ">" holding anything but hexadecimal digits and white space.
bool hex_malformed(std::span<const std::uint8_t> data) {
  for (const std::uint8_t byte : data) {
    if (byte == '>') return false;
    if (!white_space(byte) && !std::isxdigit(byte)) return true;
  }
  return false;
}

// ASCII85 data with a byte outside the alphabet, a group above 2^32 - 1, or a group of a
// single character where the data ends, "z" stands or "~" closes it.
bool ascii85_malformed(std::span<const std::uint8_t> data) {
  std::uint64_t value = 0;
  int digits = 0;
  const auto final_group_bad = [&] {
    if (digits == 1) return true;
    if (digits == 0) return false;
    for (int i = digits; i < 5; ++i) value = value * 85 + 84;
    return value > 0xFFFFFFFFULL;
  };
  for (const std::uint8_t byte : data) {
    if (white_space(byte)) continue;
    if (byte == '~') return final_group_bad();
    if (byte == 'z') {
      if (final_group_bad()) return true;
      value = 0;
      digits = 0;
      continue;
    }
    if (byte < '!' || byte > 'u') return true;
    value = value * 85 + (byte - '!');
    if (++digits == 5) {
      if (value > 0xFFFFFFFFULL) return true;
      value = 0;
      digits = 0;
    }
  }
  return final_group_bad();
}

// RunLength data without its end-of-data byte, or with a repeat run missing its byte.
bool run_length_malformed(std::span<const std::uint8_t> data) {
  std::size_t at = 0;
  while (at < data.size()) {
    const std::uint8_t length = data[at++];
    if (length == 128) return false;
    if (length < 128) {
      if (data.size() - at < std::size_t{length} + 1U) return false;  // a cut literal run ends the data
      at += length + 1U;
    } else {
      if (at == data.size()) return true;
      ++at;
    }
  }
  return true;
}

// LZW codes that name no table entry yet: above the next free entry, or equal to it with no
// previous code. Only the table's size is followed, which is all that decides this.
bool lzw_malformed(std::span<const std::uint8_t> data, bool early_change) {
  std::uint64_t bit = 0;
  std::uint32_t size = 258;
  bool previous = false;
  for (;;) {
    const std::uint32_t next = size + (early_change ? 1U : 0U);
    const unsigned width = next > 2047 ? 12 : next > 1023 ? 11 : next >= 512 ? 10 : 9;
    if (bit + width > data.size() * 8U) return false;
    std::uint32_t code = 0;
    for (unsigned i = 0; i < width; ++i, ++bit) code = (code << 1) | ((data[bit / 8] >> (7 - bit % 8)) & 1U);
    if (code == 256) {
      size = 258;
      previous = false;
      continue;
    }
    if (code == 257) return false;
    if (code > size || (code == size && !previous)) return true;
    if (previous && size < 4096) ++size;
    previous = true;
  }
}

// Whether a step's input breaks a rule on which the renderer refuses the whole stream.
bool strictly_malformed(const FilterSpec& step, std::span<const std::uint8_t> input) {
  switch (step.kind.id) {
    case FilterKind::Id::ASCIIHexDecode: return hex_malformed(input);
    case FilterKind::Id::ASCII85Decode: return ascii85_malformed(input);
    case FilterKind::Id::RunLengthDecode: return run_length_malformed(input);
    case FilterKind::Id::LZWDecode: return lzw_malformed(input, step.params.early_change != 0);
    default: return false;
  }
}

// The input each step of the object layer's chain receives, and the last step's output before
// its predictor, decoded step by step with the object layer's own filters.
struct Steps {
  std::vector<Bytes> inputs;
  Bytes last_unpredicted;
};
std::optional<Steps> decode_steps(const std::vector<FilterSpec>& chain, std::span<const std::uint8_t> raw) {
  Steps steps;
  Bytes current(raw.begin(), raw.end());
  for (std::size_t i = 0; i < chain.size(); ++i) {
    steps.inputs.push_back(current);
    FilterSpec bare = chain[i];
    bare.params.predictor = 1;
    auto unpredicted = filters::filters_decode(std::span(&bare, 1), current, cos::kMaxDocumentDecodeLimit);
    if (!unpredicted) return std::nullopt;
    auto out = filters::filters_decode(std::span(&chain[i], 1), current, cos::kMaxDocumentDecodeLimit);
    if (!out) return std::nullopt;
    if (i + 1 == chain.size()) steps.last_unpredicted = std::move(*unpredicted);
    current = std::move(*out);
  }
  return steps;
}

bool starts_with(std::span<const std::uint8_t> whole, std::span<const std::uint8_t> prefix) {
  return prefix.size() <= whole.size() && std::ranges::equal(prefix, whole.first(prefix.size()));
}

struct Verdict {
  std::string category;
  bool acceptable = false;
  std::string detail;
};

// Why the two layers hand different raw bytes (delimited and decrypted) to their filters, when
// each follows its own rules: nothing when the raw bytes are the same.
std::optional<Verdict> raw_difference(const cos::CosDocument& document, const cos::CosStream& stream,
                                      const pdf_syntax::SyntaxStream& renderer_stream) {
  const auto renderer_raw_data = renderer_stream.raw_data();
  const auto renderer_raw = renderer_raw_data.bytes();
  const auto raw = stream.raw();
  if (std::ranges::equal(raw, renderer_raw)) return std::nullopt;
  const std::string sizes =
      "raw object layer " + std::to_string(raw.size()) + " bytes, renderer " + std::to_string(renderer_raw.size());
  if (document.security() != nullptr) {
    const crypt::EncryptionDict& encryption = document.security()->dict;
    const auto type = stream.dict.get_name("Type");
    // The renderer exempts only cross-reference streams from decryption, and applies the
    // stream filter to every stream.
    if (type == "Metadata" && !encryption.encrypt_metadata)
      return Verdict{"metadata in clear text, decrypted by the renderer all the same", true, sizes};
    if (type == "EmbeddedFile" && crypt::crypt_method_for(encryption, crypt::CryptSelector::embedded_files()) !=
                                      crypt::crypt_method_for(encryption, crypt::CryptSelector::streams()))
      return Verdict{"embedded file under its own crypt filter, which the renderer does not apply", true, sizes};
    // Under /V 4 the renderer widens a file key shorter than 16 bytes with zeros, the object
    // layer keeps its length; the per-object keys differ.
    if (encryption.v == 4 && document.security()->file_key.size() < 16 && raw.size() == renderer_raw.size())
      return Verdict{"short file key under /V 4, widened only by the renderer", true, sizes};
  }
  // A /Length that does not end at endstream sends both layers searching for it: the object
  // layer strips one line end before it, the renderer every white-space byte. The object layer
  // records the length it found, so the length written in the file comes from the renderer.
  const auto length = renderer_stream.dict.get_i64("Length");
  if ((!length || *length != static_cast<std::int64_t>(raw.size())) && starts_with(raw, renderer_raw) &&
      std::ranges::all_of(raw.subspan(renderer_raw.size()), white_space)) {
    return Verdict{"wrong /Length, white space before endstream kept by the object layer", true, sizes};
  }
  return Verdict{"raw data differs", false, sizes};
}

// Classifies a stream that both layers decoded, or that only the object layer decoded.
Verdict classify(const cos::CosDocument& document, const cos::CosStream& stream,
                 const pdf_syntax::SyntaxStream& renderer_stream, const Bytes& cos_bytes,
                 const std::optional<Bytes>& renderer_bytes) {
  if (auto verdict = raw_difference(document, stream, renderer_stream)) return std::move(*verdict);
  const auto chain = cos::CosStream::filter_specs(stream.dict);
  const auto steps = decode_steps(chain, stream.raw());
  if (!steps) return {"object layer steps refused", false, ""};
  const std::size_t renderer_size = renderer_bytes ? renderer_bytes->size() : 0;
  const std::string sizes = "object layer " + std::to_string(cos_bytes.size()) + " bytes, renderer " +
                            (renderer_bytes ? std::to_string(renderer_size) + " bytes" : "failed");

  // Data that breaks a rule of ASCIIHex, ASCII85, RunLength or LZW: the object layer keeps what
  // it decoded before the damage, the renderer refuses the stream or reads on in its own way.
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (strictly_malformed(chain[i], steps->inputs[i]))
      return {"malformed " + chain[i].kind.name() + " data", true, sizes};
  }

  // Damaged Flate data: each layer keeps what it could inflate in its own way, but the renderer
  // must not come back empty-handed where the object layer found something.
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (chain[i].kind.id != FilterKind::Id::FlateDecode || flate_intact(steps->inputs[i])) continue;
    const bool yielded = renderer_size > 0 || cos_bytes.empty();
    std::string category = "damaged Flate data";
    if (renderer_bytes && starts_with(*renderer_bytes, cos_bytes))
      category += ", the renderer recovers more";
    else if (renderer_bytes && starts_with(cos_bytes, *renderer_bytes))
      category += ", the object layer recovers more";
    else
      category += ", outputs diverge";
    if (!yielded) category = "damaged Flate data, renderer yielded nothing";
    return {category, yielded, sizes};
  }

  // A predictor whose data ends in a partial row: the object layer decodes that row as far as
  // it goes, the renderer drops it. A PNG row of an unknown type ends the object layer's
  // output, while the renderer copies the row as it is.
  if (!chain.empty() && chain.back().params.predictor != 1 && renderer_bytes) {
    const auto& params = chain.back().params;
    const auto pixel_bits = static_cast<std::uint64_t>(params.colors * params.bits_per_component);
    const std::uint64_t row = (pixel_bits * static_cast<std::uint64_t>(params.columns) + 7) / 8;
    const bool png = params.predictor >= 10;
    const std::uint64_t stride = row + (png ? 1 : 0);
    const std::uint64_t whole = steps->last_unpredicted.size() / stride * row;
    if (cos_bytes.size() > whole && cos_bytes.size() - whole < row && renderer_size == whole &&
        starts_with(cos_bytes, *renderer_bytes)) {
      return {"partial last predictor row", true, sizes};
    }
    if (png && cos_bytes.size() % row == 0 && starts_with(*renderer_bytes, cos_bytes)) {
      const std::uint64_t stop = cos_bytes.size() / row * stride;
      if (stop < steps->last_unpredicted.size() && steps->last_unpredicted[stop] > 4) {
        return {"PNG row of unknown type", true, sizes};
      }
    }
  }
  return {renderer_bytes ? "decoded bytes differ" : "renderer failed", false, sizes};
}

// --- Walking the corpus -------------------------------------------------------------------------

struct Tally {
  std::map<std::string, std::size_t> counts;
  std::map<std::string, std::vector<std::string>> examples;  // a few per category
  std::vector<std::string> failures;
  std::map<std::string, std::size_t> equal_by_chain;  // which filters the equal streams went through

  void add(const std::string& category, const std::string& where) {
    ++counts[category];
    auto& list = examples[category];
    if (list.size() < 3) list.push_back(where);
  }
  void merge(const Tally& other) {
    for (const auto& [category, count] : other.counts) counts[category] += count;
    for (const auto& [category, list] : other.examples) {
      auto& mine = examples[category];
      for (const auto& where : list) {
        if (mine.size() < 3) mine.push_back(where);
      }
    }
    failures.insert(failures.end(), other.failures.begin(), other.failures.end());
    for (const auto& [chain, count] : other.equal_by_chain) equal_by_chain[chain] += count;
  }
};

void compare_file(const std::filesystem::path& path, const std::string& name, const std::string& password,
                  Tally& tally) {
  const auto password_bytes = testing::bytes(password);
  const base::SharedBytes file(testing::read_file(path));
  auto cos_document = cos::load_document(file, password_bytes, cos::kMaxDocumentDecodeLimit);
  auto syntax_document = pdf_syntax::SyntaxDocument::open(file, password_bytes);
  // Before revision 5 the renderer takes only the user password; when the manifest names the
  // owner password, the object layer recovers the user password from it.
  if (!syntax_document && cos_document && cos_document->security() != nullptr &&
      cos_document->security()->user_password && !cos_document->security()->opened_as_user) {
    syntax_document = pdf_syntax::SyntaxDocument::open(file, *cos_document->security()->user_password);
    if (syntax_document) tally.add("file: the renderer opens it with the recovered user password", name);
  }
  if (!cos_document || !syntax_document) {
    tally.add(!cos_document && !syntax_document ? "file: neither layer opens it"
              : !cos_document                   ? "file: only the renderer opens it"
                                                : "file: only the object layer opens it",
              name);
    return;
  }
  tally.add("file: both layers open it", name);
  const pdf_syntax::SyntaxContext context = syntax_document->context();
  for (const std::uint32_t number : cos_document->object_numbers()) {
    const cos::ObjectRef object = cos_document->get_object(number);
    const cos::CosStream* stream = object->as_stream();
    if (stream == nullptr) continue;
    const std::string chain = filter_text(stream->dict);
    const std::string where = name + " object " + std::to_string(number) + " [" + chain + "]";
    if (const auto reason = not_comparable(stream->dict)) {
      tally.add("not compared: " + *reason, where);
      continue;
    }
    const auto id = pdf_syntax::SyntaxObjectId::from_unsigned(number, cos_document->generation_of(number));
    const std::optional<pdf_syntax::SyntaxStream> syntax_stream = context.resolve_stream(id);
    if (!syntax_stream) {
      tally.add("not compared: the renderer does not read it as a stream", where);
      continue;
    }
    const auto cos_bytes = stream->decode(cos::kMaxDocumentDecodeLimit);
    if (!cos_bytes) {
      tally.add("not compared: the object layer refuses it (" + cos_bytes.error().describe() + ")", where);
      continue;
    }
    auto decoded = syntax_stream->decoded_bytes();
    std::optional<Bytes> renderer_bytes;
    if (decoded) renderer_bytes = std::move(*decoded).into_vector();
    if (renderer_bytes && *renderer_bytes == *cos_bytes) {
      tally.add("equal", where);
      ++tally.equal_by_chain[cos_document->security() != nullptr ? chain + ", decrypted" : chain];
      continue;
    }
    const Verdict verdict = classify(*cos_document, *stream, *syntax_stream, *cos_bytes, renderer_bytes);
    tally.add((verdict.acceptable ? "differs, accepted: " : "differs, FAILED: ") + verdict.category, where);
    if (!verdict.acceptable) tally.failures.push_back(where + ": " + verdict.category + " (" + verdict.detail + ")");
  }
}

TEST(StreamDecodeCorpus, BothLayersDecodeEveryStreamAlike) {
  QUIRELET_REQUIRE_CORPUS();
  const auto corpus = *testing::corpus_dir();
  const auto files = testing::corpus_pdfs();
  ASSERT_FALSE(files.empty());
  const auto passwords = manifest_passwords(corpus);

  std::atomic<std::size_t> next{0};
  std::mutex merge_mutex;
  Tally total;
  {
    std::vector<std::jthread> workers(std::max(1U, std::thread::hardware_concurrency()));
    for (std::jthread& worker : workers) {
      worker = std::jthread([&] {
        Tally mine;
        for (std::size_t i = next++; i < files.size(); i = next++) {
          const std::string name = std::filesystem::relative(files[i], corpus).generic_string();
          const auto known = passwords.find(name);
          compare_file(files[i], name, known != passwords.end() ? known->second : std::string(), mine);
        }
        const std::lock_guard lock(merge_mutex);
        total.merge(mine);
      });
    }
  }

  std::ostringstream summary;
  for (const auto& [category, count] : total.counts) {
    summary << "  " << count << "  " << category << "\n";
    for (const auto& where : total.examples[category]) summary << "        e.g. " << where << "\n";
  }
  summary << "Equal streams by filter chain:\n";
  for (const auto& [chain, count] : total.equal_by_chain) summary << "  " << count << "  " << chain << "\n";
  std::cout << "Streams decoded by both layers:\n" << summary.str();
  // A corpus in which nothing was compared would prove nothing.
  EXPECT_GT(total.counts["equal"], 10000U);
  std::ranges::sort(total.failures);
  for (const auto& failure : total.failures) ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace quirelet
