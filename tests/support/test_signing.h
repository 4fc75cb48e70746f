/*
 * Generates a fresh Ed25519 key pair for each instance and lets tests get its raw public key and
 * sign content with it, so a signed update can be checked against that key.
 */
#pragma once
// A throw-away Ed25519 key for tests of signed updates.
#include <openssl/evp.h>

#include <string>

#include "app/version_check.h"

class TestSigningKey {
 public:
  TestSigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}
  ~TestSigningKey() { EVP_PKEY_free(key_); }
  // Copying is disabled because the destructor frees key_, and two copies would free the same key.
  TestSigningKey(const TestSigningKey&) = delete;
  TestSigningKey& operator=(const TestSigningKey&) = delete;

  Ed25519PublicKey public_key() const {
    Ed25519PublicKey k{};
    size_t len = k.size();
    EVP_PKEY_get_raw_public_key(key_, k.data(), &len);
    return k;
  }
  std::string sign(const std::string& content) const {
    // Ed25519 signatures are always 64 bytes, so the buffer can be sized before signing.
    std::string sig(64, '\0');
    size_t len = sig.size();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 takes no separate digest, so the digest type is null and the whole content is signed
    // in one call.
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_);
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                   reinterpret_cast<const unsigned char*>(content.data()), content.size());
    EVP_MD_CTX_free(ctx);
    return sig;
  }

 private:
  EVP_PKEY* key_;
};
