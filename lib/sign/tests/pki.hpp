#pragma once
// A small certificate authority made with the openssl command at test time: a CA, a leaf it
// issued (serial 0x80, so its INTEGER carries a sign octet) and the `openssl ca` database that
// CRLs and OCSP responses are made from.
#include <ctime>

#include "oracle.hpp"
#include "quirelet/sign/certificate.hpp"

namespace quirelet::sign::test {

inline void make_ca(Scratch& scratch, const std::string& ca_key = "rsa:2048") {
  scratch.write("ca.cnf", view("[ca]\ndefault_ca=d\n[d]\ndatabase=index.txt\ncrlnumber=crlnumber\n"
                               "default_md=sha256\ndefault_crl_days=7\n[ocsp]\nextendedKeyUsage=OCSPSigning\n"
                               "[tsa_ext]\nextendedKeyUsage=critical,timeStamping\n"));
  scratch.must("touch index.txt && echo 01 > crlnumber");
  scratch.must("openssl req -x509 -newkey " + ca_key +
               " -nodes -keyout ca.key -subj '/CN=Test CA' -days 30 -out ca.pem"
               " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=keyCertSign,cRLSign");
}

// A certificate `name`.pem with key `name`.key issued by the CA; `extensions` names a section
// of ca.cnf or is empty.
inline void issue(Scratch& scratch, const std::string& name, const std::string& serial,
                  const std::string& extensions = "") {
  scratch.must("openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout " + name +
               ".key -subj '/CN=" + name + "' -out " + name + ".csr");
  scratch.must("openssl x509 -req -in " + name + ".csr -CA ca.pem -CAkey ca.key -set_serial " + serial +
               " -days 10 -out " + name + ".pem" +
               (extensions.empty() ? "" : " -extfile ca.cnf -extensions " + extensions));
}

inline Certificate load_pem_certificate(Scratch& scratch, const std::string& name) {
  scratch.must("openssl x509 -in " + name + ".pem -outform DER -out " + name + ".der");
  auto certificate = parse_certificate(scratch.read(name + ".der"));
  EXPECT_TRUE(certificate) << certificate.error().fmt();
  return certificate ? *certificate : Certificate{};
}

inline UtcDateTime now() {
  return UtcDateTime::from_unix_seconds(static_cast<std::int64_t>(std::time(nullptr)));
}

inline UtcDateTime plus_seconds(const UtcDateTime& t, std::int64_t delta) {
  std::tm tm{};
  tm.tm_year = static_cast<int>(t.year) - 1900;
  tm.tm_mon = static_cast<int>(t.month) - 1;
  tm.tm_mday = static_cast<int>(t.day);
  tm.tm_hour = static_cast<int>(t.hour);
  tm.tm_min = static_cast<int>(t.minute);
  tm.tm_sec = static_cast<int>(t.second);
  return UtcDateTime::from_unix_seconds(static_cast<std::int64_t>(timegm(&tm)) + delta);
}

}  // namespace quirelet::sign::test
