#pragma once
// The maker's version answer and the self-update: checking the answer, verifying the new
// executable's signature, and swapping it in beside the running one.
#include <array>
#include <string>

// Linux build of the program on the maker's site, and its detached Ed25519 signature.
inline constexpr const char* update_artifact = "vorkalo-linux-x86_64";
inline constexpr const char* update_signature_suffix = ".sig";
// A new executable is never smaller than this.
inline constexpr std::size_t update_min_size = 1500000;

using Ed25519PublicKey = std::array<unsigned char, 32>;
// The maker's release key; releases are signed with its private half (scripts/sign-update).
extern const Ed25519PublicKey maker_update_key;

struct VersionAnswer {
  bool ok = false;      // false: the check failed
  std::string version;  // the first four characters
  std::string base;     // download base, empty unless the answer ends with "/"
};
// Line feeds, carriage returns and blanks are removed; the second character must be ".".
VersionAnswer read_version_answer(const std::string& answer);
// Character-by-character comparison, as the maker's version texts are written.
bool is_newer_version(const std::string& offered, const std::string& running);

// True when the address may be downloaded from for an update: https, or the same origin
// (scheme, host and port) as the maker's site. Plain http is accepted for the maker's own
// origin only on a loopback deployment.
bool acceptable_update_base(const std::string& base, const std::string& maker_base);

// The detached signature (64 bytes) of the file's whole content.
bool verify_update_signature(const std::string& content, const std::string& signature,
                             const Ed25519PublicKey& key);

// True when the running executable may be replaced: its folder can be written and it is not
// a package install among the system's programs.
bool executable_replaceable(const std::string& executable);

enum class SwapResult { Ok, OldNotKept, NewNotPlaced };
// Puts the complete, verified file `fresh` (in the executable's folder) in the executable's
// place: run bits copied from the old one, the old one kept as ".old" (a hard link, so the
// executable's name always names a runnable program), then one atomic rename. On failure
// nothing has changed and `fresh` is removed.
SwapResult swap_in_update(const std::string& executable, const std::string& fresh);
