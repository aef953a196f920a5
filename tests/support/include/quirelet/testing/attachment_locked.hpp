#pragma once
// A file whose pages and strings are stored in the clear and whose one attachment is encrypted
// with AES-256 under a crypt filter that asks for the password when an attachment is opened (or,
// when asked, when the document is). `method` is the /CFM the filter states; the attachment is
// encrypted as AESV3 whatever it says. The keys and /O, /U, /OE, /UE and /Perms are this program's
// own new encryption. Header only: the tests that use it link the crypt library.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/crypt/new_encryption.hpp"
#include "quirelet/testing/hex.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::testing {

inline constexpr std::string_view kLockedAttachment = "the attached notes\n";
inline constexpr std::string_view kAttachmentPassword = "attach";
inline constexpr std::string_view kAttachmentOwnerPassword = "owner";

inline std::vector<std::uint8_t> attachment_locked_file(bool at_document_open = false,
                                                        std::string_view method = "AESV3") {
  constexpr std::string_view kFileId = "00112233445566778899aabbccddeeff";
  crypt::EncryptionSettings settings;
  settings.seed.fill(0x44);
  settings.user_password = std::string(kAttachmentPassword);
  settings.owner_password = std::string(kAttachmentOwnerPassword);
  const crypt::StandardSecurityHandler made = crypt::new_encryption(settings, from_hex(kFileId));
  const auto hex = [](const std::vector<std::uint8_t>& value) { return "<" + to_hex(value) + ">"; };
  const std::vector<std::uint8_t> sealed = crypt::crypt_data(made.file_key, crypt::CryptMethod::AesV3, 6, 0,
                                                             bytes(kLockedAttachment), crypt::CryptDirection::Encrypt);
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(notes.txt) 5 0 R] >> >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
  pdf.add_stream("", "BT /F1 12 Tf 20 100 Td (secret) Tj ET");
  pdf.add("<< /Type /Filespec /F (notes.txt) /UF (notes.txt) /EF << /F 6 0 R >> >>");
  pdf.add_stream("/Type /EmbeddedFile /Params << /Size " + std::to_string(kLockedAttachment.size()) + " >>",
                 text_of(sealed));
  pdf.add("<< /Filter /Standard /V 5 /R 6 /Length 256 /P " + std::to_string(made.dict.p) + " /O " + hex(made.dict.o) +
          " /U " + hex(made.dict.u) + " /OE " + hex(made.dict.oe) + " /UE " + hex(made.dict.ue) + " /Perms " +
          hex(made.dict.perms) + " /StmF /Identity /StrF /Identity /EFF /StdCF /CF << /StdCF << /CFM /" +
          std::string(method) + " /AuthEvent /" + (at_document_open ? "DocOpen" : "EFOpen") + " /Length 32 >> >> >>");
  return byte_vector(
      pdf.build("/Root 1 0 R /Encrypt 7 0 R /ID [<" + std::string(kFileId) + "> <" + std::string(kFileId) + ">]"));
}

}  // namespace quirelet::testing
