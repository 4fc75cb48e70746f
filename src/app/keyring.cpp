/*
 * Stores, reads and removes passwords in the Secret Service, with libsecret's functions looked up
 * from the shared library the first time one is needed. A Keyring opens its service connection
 * lazily in secret_service, owns it alone and drops it on destruction or move-assignment; a move
 * leaves the source empty. Items are found by service and account attributes under one schema,
 * with texts going in as UTF-8 and coming back in Windows-1252. Without the library or a reachable
 * service, every call returns Unavailable.
 */
#include "app/keyring.h"

#include <libsecret/secret.h>

#include <utility>

#include "util/shared_library.h"
#include "util/text.h"

namespace {
// libsecret (with GIO and its crypto libraries) is opened the first time a password is
// stored or read, not at program start.
struct SecretApi {
  decltype(&::secret_service_get_type) service_get_type = nullptr;
  decltype(&::secret_service_open_sync) service_open_sync = nullptr;
  decltype(&::secret_service_store_sync) service_store_sync = nullptr;
  decltype(&::secret_service_lookup_sync) service_lookup_sync = nullptr;
  decltype(&::secret_service_clear_sync) service_clear_sync = nullptr;
  decltype(&::secret_value_new) value_new = nullptr;
  decltype(&::secret_value_get) value_get = nullptr;
  decltype(&::secret_value_unref) value_unref = nullptr;
  decltype(&::g_object_unref) object_unref = nullptr;  // GObject comes with libsecret
  // Set only when every symbol was found; the lookups stop at the first missing one, so the
  // pointers must not be called otherwise.
  bool ok = false;
};

const SecretApi& secret() {
  // Static, so the lookup runs once and a failed load is never retried during the run.
  static const SecretApi api = [] {
    // The library stays open for the whole run because the pointers point into it.
    static SharedLibrary lib("libsecret-1.so.0");
    SecretApi a;
    a.ok = lib.loaded() && lib.get("secret_service_get_type", a.service_get_type) &&
           lib.get("secret_service_open_sync", a.service_open_sync) &&
           lib.get("secret_service_store_sync", a.service_store_sync) &&
           lib.get("secret_service_lookup_sync", a.service_lookup_sync) &&
           lib.get("secret_service_clear_sync", a.service_clear_sync) &&
           lib.get("secret_value_new", a.value_new) && lib.get("secret_value_get", a.value_get) &&
           lib.get("secret_value_unref", a.value_unref) &&
           lib.get("g_object_unref", a.object_unref);
    return a;
  }();
  return api;
}

const SecretSchema* schema() {
  // The entry with a null name ends the attribute list; the trailing nulls fill the remaining
  // schema fields.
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
  // The table frees its keys and values through g_free; each caller unrefs it after its call.
  GHashTable* t = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  // g_strdup copies the converted text before the temporary string ends.
  g_hash_table_insert(t, g_strdup("service"), g_strdup(cp1252_to_utf8(service).c_str()));
  g_hash_table_insert(t, g_strdup("account"), g_strdup(cp1252_to_utf8(account).c_str()));
  return t;
}
}  // namespace

Keyring::~Keyring() { release(); }

// The source gives up its handle, so only one object unrefs it.
Keyring::Keyring(Keyring&& other) noexcept : service_(std::exchange(other.service_, nullptr)) {}

Keyring& Keyring::operator=(Keyring&& other) noexcept {
  // Without the self-check, release would drop the handle that is about to be kept.
  if (this != &other) {
    release();
    service_ = std::exchange(other.service_, nullptr);
  }
  return *this;
}

void Keyring::release() {
  // A handle exists only after a full symbol lookup, so object_unref is set here.
  if (service_) secret().object_unref(service_);
  service_ = nullptr;
}

void* Keyring::secret_service() {
  if (service_) return service_;
  const SecretApi& api = secret();
  if (!api.ok) return nullptr;  // no keyring library: as if no keyring answered
  GError* error = nullptr;
  SecretService* s = api.service_open_sync(api.service_get_type(), nullptr,
                                           SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  // service_ stays null on error, so the next call tries to open the service again.
  if (error) {
    g_error_free(error);
    if (s) api.object_unref(s);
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
  const std::string text = cp1252_to_utf8(password);
  // A length of -1 lets libsecret measure the text up to its terminator.
  SecretValue* value = secret().value_new(text.c_str(), -1, "text/plain");
  const std::string label = cp1252_to_utf8("Vorkalo: " + service + " " + account);
  GError* error = nullptr;
  const gboolean ok = secret().service_store_sync(
      s, schema(), attrs, SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &error);
  secret().value_unref(value);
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
  // When no item matches, the value is null with no error; this is reported below as NotFound.
  SecretValue* value = secret().service_lookup_sync(s, schema(), attrs, nullptr, &error);
  g_hash_table_unref(attrs);
  if (error) {
    g_error_free(error);
    if (value) secret().value_unref(value);
    return KeyringResult::Unavailable;
  }
  if (!value) return KeyringResult::NotFound;
  gsize length = 0;
  // The text is taken with its given length, not up to a terminator.
  const gchar* text = secret().value_get(value, &length);
  password = utf8_to_cp1252(std::string(text, length));
  secret().value_unref(value);
  return KeyringResult::Ok;
}

KeyringResult Keyring::clear(const std::string& service, const std::string& account) {
  auto* s = static_cast<SecretService*>(secret_service());
  if (!s) return KeyringResult::Unavailable;
  GHashTable* attrs = attributes(service, account);
  GError* error = nullptr;
  // False with no error means nothing matched the attributes.
  const gboolean removed = secret().service_clear_sync(s, schema(), attrs, nullptr, &error);
  g_hash_table_unref(attrs);
  if (error) {
    g_error_free(error);
    return KeyringResult::Unavailable;
  }
  return removed ? KeyringResult::Ok : KeyringResult::NotFound;
}
