// Detached CMS signature checking: one signature over a fixed 64 KiB document, read and checked
// 1,000 times, for an RSA-2048 key and a P-256 key. A check is what `openssl cms -verify
// -noverify` does for the same signature: read the SignedData, find the signer's certificate,
// hash the content, compare the messageDigest attribute and check the signature value; the
// certificate chain is not built.
//
// The keys, certificates and signatures are made at start-up with our own signer.
//   bench_cms_verify --dump DIR   writes DIR/data and, per key kind, DIR/<kind>.der (the
//                                 signature) and DIR/<kind>.pem (the signer's certificate) for
//                                 bench/cms_verify_bench.sh to hand to openssl.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/sign/cms.hpp"
#include "quirelet/sign/self_signed.hpp"

namespace {

using namespace quirelet::sign;

constexpr int kChecks = 1000;
constexpr std::size_t kDocumentSize = 64 * 1024;

// The same bytes on every run: a repeating text with a running counter, so nothing is all zeros.
Bytes fixed_document() {
  Bytes document;
  document.reserve(kDocumentSize);
  constexpr std::string_view kLine = "%PDF-like signed byte range, line ";
  for (std::uint32_t line = 0; document.size() < kDocumentSize; ++line) {
    const std::string text = std::string(kLine) + std::to_string(line) + "\n";
    document.insert(document.end(), text.begin(), text.end());
  }
  document.resize(kDocumentSize);
  return document;
}

struct Signed {
  Bytes signature;
  std::string certificate_pem;
};

std::optional<Signed> sign_document(const Result<SigningKey>& key, const Bytes& document) {
  if (!key) return std::nullopt;
  const DistinguishedName subject = build_subject_name("Bench Signer", "", "Vellumor", "", "");
  const UtcDateTime not_before{.year = 2026, .month = 1, .day = 1};
  const std::uint8_t serial[] = {0x01, 0x02};
  auto certificate = create_self_signed_certificate(subject, *key, not_before, 5, serial);
  if (!certificate) return std::nullopt;
  const Bytes digest = compute_digest(DigestAlgorithm::Sha256, document);
  auto signature = build_signed_data(*key, *certificate, {}, DigestAlgorithm::Sha256, digest);
  if (!signature) return std::nullopt;
  return Signed{std::move(*signature), certificate->to_pem()};
}

// The whole check; false for any signature that does not hold.
bool check_detached(ByteView signature, ByteView document) {
  auto data = parse_signed_data(signature);
  if (!data) return false;
  const Certificate* signer = find_signer_certificate(*data);
  if (signer == nullptr) return false;
  const Bytes digest = compute_digest(data->signer.digest_algorithm, document);
  if (data->signer.message_digest && *data->signer.message_digest != digest) return false;
  auto ok = verify_signer_info_quiet(data->signer, *signer, digest);
  return ok && *ok;
}

struct KeyKind {
  const char* name;
  Result<SigningKey> (*generate)();
};

const KeyKind kKinds[] = {
    {"rsa2048", [] { return generate_rsa_key(2048); }},
    {"p256", [] { return generate_p256_key(); }},
};

bool write_file(const std::filesystem::path& path, const void* bytes, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

int dump(const std::filesystem::path& dir, const Bytes& document, const std::vector<Signed>& signatures) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  bool ok = !error && write_file(dir / "data", document.data(), document.size());
  for (std::size_t i = 0; ok && i < signatures.size(); ++i) {
    const std::string name = kKinds[i].name;
    ok = write_file(dir / (name + ".der"), signatures[i].signature.data(), signatures[i].signature.size()) &&
         write_file(dir / (name + ".pem"), signatures[i].certificate_pem.data(), signatures[i].certificate_pem.size());
  }
  if (!ok) std::fprintf(stderr, "could not write the signatures to %s\n", dir.c_str());
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const Bytes document = fixed_document();
  std::vector<Signed> signatures;
  for (const KeyKind& kind : kKinds) {
    auto made = sign_document(kind.generate(), document);
    if (!made) {
      std::fprintf(stderr, "could not make the %s signature\n", kind.name);
      return 1;
    }
    if (!check_detached(made->signature, document)) {
      std::fprintf(stderr, "the %s signature does not check\n", kind.name);
      return 1;
    }
    signatures.push_back(std::move(*made));
  }
  if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) return dump(argv[2], document, signatures);

  for (std::size_t i = 0; i < signatures.size(); ++i) {
    const Bytes& signature = signatures[i].signature;
    benchmark::RegisterBenchmark((std::string("BM_CmsVerify/") + kKinds[i].name).c_str(),
                                 [&signature, &document](benchmark::State& state) {
                                   for (auto _ : state) {
                                     const bool ok = check_detached(signature, document);
                                     benchmark::DoNotOptimize(ok);
                                     if (!ok) state.SkipWithError("the signature stopped checking");
                                   }
                                 })
        ->Iterations(kChecks)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
