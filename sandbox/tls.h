#pragma once
// The sandbox's own certificate authority, made at start: a CA certificate that clients are
// told to trust, and a server certificate it signed for 127.0.0.1 and localhost.
#include <string>

namespace tuvora_sandbox {

struct TlsIdentity {
  std::string ca_pem;    // the authority's certificate: what a client trusts
  std::string cert_pem;  // the server's certificate
  std::string key_pem;   // the server's private key
  bool ok() const { return !ca_pem.empty() && !cert_pem.empty() && !key_pem.empty(); }
};

// A fresh authority and server certificate, valid from a day ago for 30 days. Every field
// is empty when OpenSSL could not make them.
TlsIdentity make_tls_identity();

}  // namespace tuvora_sandbox
