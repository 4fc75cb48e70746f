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
// The new program has this long to confirm its start after an update.
inline constexpr int update_start_limit_ms = 20000;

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

// What the maker signs: the version text announced for the file, a line feed, and the file's
// whole content. The version is part of it, so an older signed build cannot pass as newer.
std::string update_signed_message(const std::string& version, const std::string& content);
// The detached signature (64 bytes) of update_signed_message.
bool verify_update_signature(const std::string& version, const std::string& content,
                             const std::string& signature, const Ed25519PublicKey& key);

// Runs the program file with "--version" and waits at most `timeout_ms`: true when it ended
// normally and printed exactly the version (line ends and blanks aside). One that runs
// longer is killed.
bool program_reports_version(const std::string& file, const std::string& version, int timeout_ms);

// After an update the restarted program removes this file once its window is up; until it
// has, the update is not known to work.
std::string update_pending_file(const std::string& executable);
void confirm_update_start(const std::string& executable);
// The kept ".old" program back in the executable's place, in one rename.
bool restore_previous_program(const std::string& executable);

// True when the running executable may be replaced: its folder can be written and it is not
// a package install among the system's programs.
bool executable_replaceable(const std::string& executable);

enum class SwapResult { Ok, OldNotKept, NewNotPlaced };
// Puts the complete, verified file `fresh` (in the executable's folder) in the executable's
// place: run bits copied from the old one, the old one kept as ".old" (a hard link, so the
// executable's name always names a runnable program), then one atomic rename. On failure
// nothing has changed and `fresh` is removed.
SwapResult swap_in_update(const std::string& executable, const std::string& fresh);
