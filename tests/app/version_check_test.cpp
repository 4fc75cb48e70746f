// The version answer, the update's signature and swap, and the desktop shortcut.
#include "app/version_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/desktop_entry.h"
#include "test_app.h"
#include "test_paths.h"
#include "test_signing.h"
#include "util/files.h"
#include "util/text.h"

namespace fs = std::filesystem;

// Each case gives a raw answer and what read_version_answer must yield. The version part is then
// compared with "3.72" through is_newer_version, so "4.0" and even "x.yz" count as newer while
// "3.72" itself does not. A download base is kept only when the text after the version ends in
// "/", so "3.80/x" gives none.
TEST(VersionAnswer, VersionAndDownloadBase) {
  struct Case {
    std::string answer;
    bool ok;
    std::string version, base;
    bool newer;
  } cases[] = {
      {"3.72", true, "3.72", "", false},
      {"3.72\r\n", true, "3.72", "", false},
      {" 3.80\n", true, "3.80", "", true},
      {"4.0", true, "4.0", "", true},
      {"3.80https://lataus.example/v/\r\n", true, "3.80", "https://lataus.example/v/", true},
      {"3.80/x", true, "3.80", "", true},  // no final "/": no base
      {"x.yz", true, "x.yz", "", true},
      {"372", false, "", "", false},
      {"<html><body>3.80</body></html>", false, "", "", false},
      {"", false, "", "", false},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE labels any failure with the raw answer, since every case runs the same
    // assertions.
    SCOPED_TRACE(c.answer);
    const VersionAnswer v = read_version_answer(c.answer);
    EXPECT_EQ(v.ok, c.ok);
    // Refused answers are checked only for ok; their version, base and newer columns are never
    // compared.
    if (!c.ok) continue;
    EXPECT_EQ(v.version, c.version);
    EXPECT_EQ(v.base, c.base);
    EXPECT_EQ(is_newer_version(v.version, "3.72"), c.newer);
  }
}

// An https base is accepted for any host unless it carries user info before the host. Plain http
// passes only under the maker's loopback origin with the same port, as the second check shows;
// port 9090 is refused. A non-loopback http maker address does not make http bases acceptable, and
// file and ftp schemes are refused.
TEST(VersionAnswer, DownloadBaseMustBeHttpsOrTheMakersLoopbackOrigin) {
  const std::string maker = "http://127.0.0.1:8080/maker/";
  EXPECT_TRUE(acceptable_update_base("https://lataus.example/v/", maker));
  EXPECT_TRUE(acceptable_update_base("http://127.0.0.1:8080/maker/dl/", maker));
  EXPECT_FALSE(acceptable_update_base("http://127.0.0.1:9090/dl/", maker));
  EXPECT_FALSE(acceptable_update_base("http://lataus.example/v/", maker));
  EXPECT_FALSE(acceptable_update_base("http://lataus.example/v/", "http://lataus.example/"));
  EXPECT_FALSE(acceptable_update_base("https://user@evil.example/", maker));
  EXPECT_FALSE(acceptable_update_base("file:///tmp/", maker));
  EXPECT_FALSE(acceptable_update_base("ftp://lataus.example/", maker));
}

// The signature covers the version announced with the file: an older signed build offered
// as a newer version does not verify.
TEST(UpdateSignature, OnlyTheKeysSignatureOverTheVersionAndTheWholeFileVerifies) {
  // Two separate keys: other signs the very same message, to show that only key's public key
  // accepts it.
  TestSigningKey key, other;
  const std::string content(2000, 'a');
  // The signed message is built by update_signed_message from both version and content, so below a
  // signature over the bare content does not verify either.
  const std::string sig = key.sign(update_signed_message("3.80", content));
  EXPECT_TRUE(verify_update_signature("3.80", content, sig, key.public_key()));
  EXPECT_FALSE(verify_update_signature("3.90", content, sig, key.public_key()));
  EXPECT_FALSE(verify_update_signature("3.80", content, key.sign(content), key.public_key()));
  EXPECT_FALSE(verify_update_signature(
      "3.80", content, other.sign(update_signed_message("3.80", content)), key.public_key()));
  EXPECT_FALSE(verify_update_signature("3.80", content + "b", sig, key.public_key()));
  // A signature shortened by its first character, or an empty one, must make verification fail.
  EXPECT_FALSE(verify_update_signature("3.80", content, sig.substr(1), key.public_key()));
  EXPECT_FALSE(verify_update_signature("3.80", content, "", key.public_key()));
  // The valid signature checked against maker_update_key instead of the signing key's public key
  // must not verify.
  EXPECT_FALSE(verify_update_signature("3.80", content, sig, maker_update_key));
}

namespace {
// The temporary stream is destroyed at the end of its statement, so the bytes are flushed and the
// file closed before chmod sets the mode.
void write(const std::string& path, const std::string& bytes, mode_t mode) {
  std::ofstream(path, std::ios::binary) << bytes;
  ::chmod(path.c_str(), mode);
}
// The result of read_file is not checked; callers only compare the returned text.
std::string read(const std::string& path) {
  std::string s;
  read_file(path, s);
  return s;
}
mode_t mode_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
  // type bits, so the value compares directly with modes such as 0750.
  return st.st_mode & 07777;
}
}  // namespace

// The new file is written with 0600 yet must end with the old file's 0750, so the swap carries the
// run bits over from the file it replaces. The replaced content survives under exe + ".old", and
// nothing stays under ".new".
TEST(UpdateSwap, NewFileTakesTheNameWithTheOldRunBitsAndTheOldIsKept) {
  TempDir dir;
  const std::string exe = dir.folder() + "vorkalo";
  write(exe, "old", 0750);
  write(exe + ".new", "new", 0600);
  ASSERT_EQ(swap_in_update(exe, exe + ".new"), SwapResult::Ok);
  EXPECT_EQ(read(exe), "new");
  EXPECT_EQ(mode_of(exe), 0750u);
  EXPECT_EQ(read(exe + ".old"), "old");
  EXPECT_FALSE(file_exists(exe + ".new"));
}

// First call: with no ".new" file the result is NewNotPlaced and no ".old" appears. Second call: a
// non-empty folder at ".old" gives OldNotKept, exe still holds "old", and the ".new" file is gone
// all the same.
TEST(UpdateSwap, FailureLeavesTheProgramAsItWas) {
  TempDir dir;
  const std::string exe = dir.folder() + "vorkalo";
  write(exe, "old", 0755);
  // The new file is missing: nothing moves.
  EXPECT_EQ(swap_in_update(exe, exe + ".new"), SwapResult::NewNotPlaced);
  EXPECT_EQ(read(exe), "old");
  EXPECT_FALSE(file_exists(exe + ".old"));
  // The ".old" name is taken by a folder that cannot be replaced: the old stays in place.
  fs::create_directories(exe + ".old/x");
  write(exe + ".new", "new", 0644);
  EXPECT_EQ(swap_in_update(exe, exe + ".new"), SwapResult::OldNotKept);
  EXPECT_EQ(read(exe), "old");
  EXPECT_FALSE(file_exists(exe + ".new"));
}

TEST(UpdateSwap, PackageInstallsAreNotReplaced) {
  // A path under /usr/bin is reported as not replaceable, while a file in a temporary folder is.
  EXPECT_FALSE(executable_replaceable("/usr/bin/vorkalo"));
  TempDir dir;
  EXPECT_TRUE(executable_replaceable(dir.folder() + "vorkalo"));
}

TEST(DesktopShortcut, ExecIsQuotedAndTheEntryValidates) {
  // The whole path goes in double quotes. The second case shows that $, backtick, double quote and
  // backslash each get a backslash before them, while % is doubled.
  EXPECT_EQ(desktop_exec_quote("/opt/Vorkalo/vorkalo"), "\"/opt/Vorkalo/vorkalo\"");
  EXPECT_EQ(desktop_exec_quote("/a b/$x`y\"z\\w%"), "\"/a b/\\$x\\`y\\\"z\\\\w%%\"");

  TempDir dir;
  // The folder names hold a space, a percent sign and a dollar sign, so the written Exec and Path
  // lines exercise the quoting.
  const std::string exe = dir.folder() + "Oma kansio/100% $ohjelma/vorkalo";
  // The desktop folder name has non-ASCII bytes; the checks pass paths through cp1252_to_utf8
  // before reading the file's text or its mode.
  const std::string desktop = dir.folder() + "Ty\xf6p\xf6yt\xe4";
  ASSERT_TRUE(write_desktop_shortcut(desktop, exe, "vorkalo"));
  const std::string file = desktop + "/Vorkalo.desktop";
  const std::string text = read(file);
  // In the file, the dollar sign has two backslashes before it, one more than desktop_exec_quote
  // gives alone, and % stays doubled.
  EXPECT_NE(text.find("Exec=\"" + cp1252_to_utf8(dir.folder()) +
                      "Oma kansio/100%% \\\\$ohjelma/vorkalo\"\n"),
            std::string::npos)
      << text;
  // The Path line holds the executable's folder unquoted, with % not doubled.
  EXPECT_NE(text.find("Path=" + cp1252_to_utf8(dir.folder()) + "Oma kansio/100% $ohjelma\n"),
            std::string::npos);
  EXPECT_TRUE(mode_of(cp1252_to_utf8(file)) & S_IXUSR);
  // The validator runs only when the command is found, so the check is skipped on machines without
  // it.
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
    const std::string cmd = "desktop-file-validate '" + cp1252_to_utf8(file) + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  // A line end cannot be written into an entry.
  EXPECT_FALSE(write_desktop_shortcut(desktop, dir.folder() + "a\nb/vorkalo", "vorkalo"));
}

// Before a new program takes the old one's place it must start and name its version.
TEST(UpdateStart, TheNewProgramMustAnswerItsVersion) {
  // Every script is written to the same file with mode 0700 and run with 500 as the limit. Only
  // the first passes: it prints 3.80 only when given --version. The others print the wrong
  // version, exit nonzero, name a missing interpreter, hang, or are not a runnable program. The
  // last literal is split so the hex escape does not swallow the letters after it.
  TempDir dir;
  const struct {
    const char* script;
    bool ok;
  } cases[] = {
      {"#!/bin/sh\n[ \"$1\" = --version ] && echo 3.80\n", true},
      {"#!/bin/sh\necho 3.79\n", false},
      {"#!/bin/sh\necho 3.80; exit 3\n", false},
      {"#!/nonexistent/interpreter\n", false},
      {"#!/bin/sh\nsleep 30\n", false},  // hangs: stopped at the limit
      {"\x7f"
       "ELF broken",
       false},
  };
  for (const auto& c : cases) {
    const std::string file = dir.folder() + "uusi";
    write(file, c.script, 0700);
    // Timing the whole call proves the hanging script is stopped by the limit rather than waited
    // out.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(program_reports_version(file, "3.80", 500), c.ok) << c.script;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.script;
  }
}

// The maker's signing tool writes what the program verifies, and prints the public key in
// the form the source holds.
TEST(UpdateSignature, TheSigningToolSignsWhatTheProgramVerifies) {
  // The sign-update tool from the source tree runs twice. With --new-key it writes a key file and
  // prints the public key. With -k and -v it signs the file into file + ".sig".
  TempDir dir;
  const std::string tool = std::string(VORKALO_SOURCE_DIR) + "/scripts/sign-update";
  const std::string key = dir.folder() + "avain.pem";
  const std::string file = dir.folder() + "vorkalo-linux-x86_64";
  const std::string content(5000, '\x7f');
  write(file, content, 0755);
  const std::string printed = dir.folder() + "julkinen.txt";
  // Every path is wrapped in single quotes for the shell.
  ASSERT_EQ(std::system(("'" + tool + "' --new-key '" + key + "' > '" + printed + "'").c_str()), 0);
  Ed25519PublicKey public_key{};
  std::istringstream hex(read(printed));
  std::string byte;
  std::size_t n = 0;
  // Each whitespace-separated token is read as the two hex digits after its first two characters.
  // Reading stops once the key is full, and n must then equal the key size.
  while (hex >> byte && n < public_key.size())
    public_key[n++] = static_cast<unsigned char>(std::stoul(byte.substr(2, 2), nullptr, 16));
  ASSERT_EQ(n, public_key.size());
  ASSERT_EQ(
      std::system(("'" + tool + "' -k '" + key + "' -v 3.80 '" + file + "' >/dev/null").c_str()),
      0);
  const std::string signature = read(file + ".sig");
  EXPECT_TRUE(verify_update_signature("3.80", content, signature, public_key));
  // As in the first signature check, the tool's signature is bound to its version, so 3.81 fails.
  EXPECT_FALSE(verify_update_signature("3.81", content, signature, public_key));
  // A version the program cannot have read is refused.
  EXPECT_NE(
      std::system(("'" + tool + "' -k '" + key + "' -v 3.8 '" + file + "' 2>/dev/null").c_str()),
      0);
}
