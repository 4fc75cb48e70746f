#include "app/keyring.h"

#include <libsecret/secret.h>

#include <utility>

#include "util/text.h"

namespace {
const SecretSchema* schema() {
  static const SecretSchema s = {"fi.vorkalo.Password",
                                 SECRET_SCHEMA_NONE,
                                 {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  return &s;
}

// Attributes as UTF-8; the table owns copies of the texts.
GHashTable* attributes(const std::string& service, const std::string& account) {
  GHashTable* t = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  g_hash_table_insert(t, g_strdup("service"), g_strdup(cp1252_to_utf8(service).c_str()));
  g_hash_table_insert(t, g_strdup("account"), g_strdup(cp1252_to_utf8(account).c_str()));
  return t;
}
}  // namespace

Keyring::~Keyring() { release(); }

Keyring::Keyring(Keyring&& other) noexcept : service_(std::exchange(other.service_, nullptr)) {}

Keyring& Keyring::operator=(Keyring&& other) noexcept {
  if (this != &other) {
    release();
    service_ = std::exchange(other.service_, nullptr);
  }
  return *this;
}

void Keyring::release() {
  if (service_) g_object_unref(service_);
  service_ = nullptr;
}

void* Keyring::secret_service() {
  if (service_) return service_;
  GError* error = nullptr;
  SecretService* s = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr,
                                              SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (error) {
    g_error_free(error);
    if (s) g_object_unref(s);
    return nullptr;
  }
  service_ = s;
  return service_;
}

KeyringResult Keyring::store(const std::string& service, const std::string& account,
                             const std::string& password) {
  auto* s = static_cast<SecretService*>(secret_service());
  if (!s) return KeyringResult::Unavailable;
  GHashTable* attrs = attributes(service, account);
  const std::string secret = cp1252_to_utf8(password);
  SecretValue* value = secret_value_new(secret.c_str(), -1, "text/plain");
  const std::string label = cp1252_to_utf8("Vorkalo: " + service + " " + account);
  GError* error = nullptr;
  const gboolean ok = secret_service_store_sync(s, schema(), attrs, SECRET_COLLECTION_DEFAULT,
                                                label.c_str(), value, nullptr, &error);
  secret_value_unref(value);
  g_hash_table_unref(attrs);
  if (error) g_error_free(error);
  return ok ? KeyringResult::Ok : KeyringResult::Unavailable;
}

KeyringResult Keyring::lookup(const std::string& service, const std::string& account,
                              std::string& password) {
  auto* s = static_cast<SecretService*>(secret_service());
  if (!s) return KeyringResult::Unavailable;
  GHashTable* attrs = attributes(service, account);
  GError* error = nullptr;
  SecretValue* value = secret_service_lookup_sync(s, schema(), attrs, nullptr, &error);
  g_hash_table_unref(attrs);
  if (error) {
    g_error_free(error);
    if (value) secret_value_unref(value);
    return KeyringResult::Unavailable;
  }
  if (!value) return KeyringResult::NotFound;
  gsize length = 0;
  const gchar* text = secret_value_get(value, &length);
  password = utf8_to_cp1252(std::string(text, length));
  secret_value_unref(value);
  return KeyringResult::Ok;
}

KeyringResult Keyring::clear(const std::string& service, const std::string& account) {
  auto* s = static_cast<SecretService*>(secret_service());
  if (!s) return KeyringResult::Unavailable;
  GHashTable* attrs = attributes(service, account);
  GError* error = nullptr;
  const gboolean removed = secret_service_clear_sync(s, schema(), attrs, nullptr, &error);
  g_hash_table_unref(attrs);
  if (error) {
    g_error_free(error);
    return KeyringResult::Unavailable;
  }
  return removed ? KeyringResult::Ok : KeyringResult::NotFound;
}
