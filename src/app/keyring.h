#pragma once
// Saved passwords in the desktop keyring (the Secret Service of the session bus, through
// libsecret), one item per service and account. Texts are Windows-1252 like every text of
// the core.
#include <string>

enum class KeyringResult { Ok, NotFound, Unavailable };

class Keyring {
 public:
  Keyring() = default;
  ~Keyring();
  Keyring(const Keyring&) = delete;
  Keyring& operator=(const Keyring&) = delete;
  Keyring(Keyring&& other) noexcept;
  Keyring& operator=(Keyring&& other) noexcept;

  KeyringResult store(const std::string& service, const std::string& account,
                      const std::string& password);
  KeyringResult lookup(const std::string& service, const std::string& account,
                       std::string& password);
  KeyringResult clear(const std::string& service, const std::string& account);

 private:
  void* secret_service();  // SecretService*, opened on first use; null when none answers
  void release();
  void* service_ = nullptr;
};

// Keyring services of the two saved passwords.
inline constexpr const char* keyring_marketplace = "tuvora";
inline constexpr const char* keyring_picture_host = "tuvorakuva";
