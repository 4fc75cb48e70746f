// The version check and the self-update against the sandbox's maker site, on a copy of a
// small test program in a temporary folder.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "app/app.h"
#include "app/version_check.h"
#include "queue/tform1.h"
#include "sandbox_fixture.h"
#include "test_signing.h"
#include "util/datetime.h"
#include "util/files.h"
#include "vorkalo_version.h"

namespace {
// A program that prints its version, padded above the size every new executable has.
std::string fake_program(const std::string& version) {
  // The script prints the version and exits before the padding line. That line is a shell comment
  // of update_min_size + 1000 characters, so the file passes the size floor without changing what
  // it prints.
  std::string s = "#!/bin/sh\necho " + version + "\nexit 0\n";
  s += "#" + std::string(update_min_size + 1000, 'x') + "\n";
  return s;
}

std::string run(const std::string& path) {
  std::string out;
  // The path is single-quoted for the shell and stderr is merged, so a failing start shows in the
  // output. If popen fails, the result is empty.
  if (FILE* p = ::popen(("'" + path + "' 2>&1").c_str(), "r")) {
    char buf[64];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

class SelfUpdate : public SandboxTest {
 protected:
  // The executable is replaced by a script that prints 3.72 and is made executable, so run(exe)
  // tells the old program from the new. The update key is the test key's public half. The version
  // file announces 3.80 followed by the download base on the maker site.
  void SetUp() override {
    SandboxTest::SetUp();
    exe = app().executable();
    std::ofstream(exe, std::ios::binary) << "#!/bin/sh\necho 3.72\n";
    ::chmod(exe.c_str(), 0755);
    app().form1().update_key = key.public_key();
    sandbox().put_file("/maker/Vorkaloversio.dat", "3.80" + sandbox().maker_base() + "dl/\r\n");
  }
  void serve(const std::string& program, const std::string& signature) {
    // With an empty signature no .sig file is served, which is the unsigned case.
    sandbox().put_file("/maker/dl/vorkalo-linux-x86_64", program, "application/octet-stream");
    if (!signature.empty())
      sandbox().put_file("/maker/dl/vorkalo-linux-x86_64.sig", signature,
                         "application/octet-stream");
  }
  // The state after an update that must change nothing: the old program still runs, no .old, .new
  // or .new.part file is left, no restart is set and no program was started.
  void expect_untouched() {
    EXPECT_EQ(run(exe), "3.72\n");
    EXPECT_FALSE(file_exists(exe + ".old"));
    EXPECT_FALSE(file_exists(exe + ".new"));
    EXPECT_FALSE(file_exists(exe + ".new.part"));
    EXPECT_FALSE(app().form1().restart_after_update);
    EXPECT_TRUE(t->shell.started.empty());
  }

  TestSigningKey key;
  std::string exe;
};
}  // namespace

// An answer equal to the running version and a page that is not a version file each give exactly
// one message, and XiPanel8 stays hidden.
TEST_F(SelfUpdate, ManualCheckAnswers) {
  struct Case {
    std::string answer, message;
  } cases[] = {
      {VORKALO_VERSION "\r\n", "K\xe4yt\xf6ss\xe4 on viimeisin versio!"},
      {"<html><body>Huolto</body></html>", "Uuden version tarkistus ep\xe4onnistui!"},
  };
  for (const auto& c : cases) {
    sandbox().put_file("/maker/Vorkaloversio.dat", c.answer);
    t->dialogs.shown.clear();
    app().form1().tarkistaversioClick();
    ASSERT_EQ(t->dialogs.shown.size(), 1u);
    EXPECT_EQ(t->dialogs.shown[0], c.message);
    EXPECT_FALSE(app().form1().XiPanel8.visible);
  }
}

TEST_F(SelfUpdate, SignedUpdateIsSwappedInAndRestarted) {
  const std::string program = fake_program("3.80");
  // The signature covers the announced version together with the program's bytes, as
  // update_signed_message puts them together.
  serve(program, key.sign(update_signed_message("3.80", program)));
  // The new program confirms its start as it comes up.
  t->shell.on_start = [](const std::string& path) { confirm_update_start(path); };
  // Ok answers the dialog that offers the update.
  t->dialogs.answers = {DialogResult::Ok};
  app().form1().tarkistaversioClick();
  EXPECT_EQ(t->dialogs.shown.at(0),
            "Uusi versio 3.80 on saatavilla.\r\n\r\nP\xe4ivitet\xe4\xe4nk\xf6?");
  EXPECT_EQ(run(exe), "3.80\n");
  // The previous program is kept beside the new one as .old.
  EXPECT_EQ(run(exe + ".old"), "3.72\n");
  EXPECT_TRUE(app().form1().restart_after_update);
  ASSERT_EQ(t->shell.started.size(), 1u);
  // The new program is started at the executable's own path.
  EXPECT_EQ(t->shell.started[0], exe);
  // The artifact came from the base the answer named.
  EXPECT_EQ(requests_to("/maker/dl/vorkalo-linux-x86_64").size(), 1u);
  // Once the start is confirmed, no pending-update file remains.
  EXPECT_FALSE(file_exists(update_pending_file(exe)));
}

// A new program that never confirms its start is replaced by the previous one, which
// starts again and says why.
TEST_F(SelfUpdate, AnUpdateThatDoesNotStartIsUndone) {
  const std::string program = fake_program("3.80");
  // No start hook is set this time, so the new program never confirms its start.
  serve(program, key.sign(update_signed_message("3.80", program)));
  t->dialogs.answers = {DialogResult::Ok};
  app().form1().tarkistaversioClick();
  // The executable is started twice: first the new program, then the restored previous one.
  ASSERT_EQ(t->shell.started, (std::vector<std::string>{exe, exe}));
  EXPECT_EQ(run(exe), "3.72\n");
  EXPECT_FALSE(file_exists(exe + ".old"));
  EXPECT_FALSE(file_exists(update_pending_file(exe)));
  EXPECT_NE(t->dialogs.last().find("edellinen versio palautettiin"), std::string::npos)
      << t->dialogs.last();
}

TEST_F(SelfUpdate, UnsignedBadlySignedShortOrCancelledDownloadsChangeNothing) {
  const std::string program = fake_program("3.80");
  struct Case {
    const char* name;
    std::string signature;
    tuvora_sandbox::Fault fault;
    bool cancel;
    const char* message_part;  // nullptr: no message
    std::string served = {};   // empty: the 3.80 program
  } cases[] = {
      {"unsigned", "", {}, false, "allekirjoitus ei kelpaa"},
      {"signed by another key",
       TestSigningKey().sign(update_signed_message("3.80", program)),
       {},
       false,
       "allekirjoitus ei kelpaa"},
      // An older build, signed for its own version, offered as 3.80.
      {"signed for another version",
       key.sign(update_signed_message("3.75", program)),
       {},
       false,
       "allekirjoitus ei kelpaa"},
      // Signed, but it does not start here (or not as the version announced).
      {"does not start",
       key.sign(update_signed_message("3.80", fake_program("3.79"))),
       {},
       false,
       "ei k\xe4ynnisty",
       fake_program("3.79")},
      {"cut short", key.sign(update_signed_message("3.80", program)), {}, false, "manuaalisesti"},
      {"cancelled", key.sign(update_signed_message("3.80", program)), {}, true, nullptr},
  };
  // The faults are filled in by index after the array, so cases[4] must stay the cut-short case
  // and cases[5] the cancelled one. The truncation hits only the first download.
  cases[4].fault.path_prefix = "/maker/dl/vorkalo-linux-x86_64";
  cases[4].fault.truncate = true;
  cases[4].fault.times = 1;
  cases[5].fault.path_prefix = "/maker/dl/vorkalo-linux-x86_64";
  // The 3000 ms delay keeps the download waiting long enough for the cancel below.
  cases[5].fault.delay_ms = 3000;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a reset sandbox, which drops the previous case's files and faults, so
    // the version file and the program are served again.
    sandbox().reset();
    sandbox().seed("demo");
    sandbox().put_file("/maker/Vorkaloversio.dat", "3.80" + sandbox().maker_base() + "dl/");
    serve(c.served.empty() ? program : c.served, c.signature);
    if (!c.fault.path_prefix.empty()) sandbox().add_fault(c.fault);
    t->dialogs.shown.clear();
    t->dialogs.answers = {DialogResult::Ok};
    int pumps = 0;
    // In the cancelled case, the 20th pump run during the delayed download presses XiButton8.
    t->pump.hook = [&] {
      if (c.cancel && ++pumps == 20) app().form1().XiButton8Click();
    };
    app().form1().tarkistaversioClick();
    t->pump.hook = nullptr;
    // A failure shows a second dialog after the offer. A cancel shows only the offer.
    if (c.message_part) {
      ASSERT_EQ(t->dialogs.shown.size(), 2u);
      EXPECT_NE(t->dialogs.shown[1].find(c.message_part), std::string::npos) << t->dialogs.shown[1];
    } else {
      EXPECT_EQ(t->dialogs.shown.size(), 1u);
    }
    expect_untouched();
  }
}

TEST_F(SelfUpdate, AutomaticCheckRunsOnceADayAndIsSilent) {
  TForm1& f = app().form1();
  // When the stored day equals today's day from the program clock, the automatic check makes no
  // request at all.
  const std::string today = std::to_string(day_of(app().program_clock.GetDT()));
  app().settings.main.paivita_day = today;
  f.version_check_at_signin();
  EXPECT_TRUE(requests_to("/maker/Vorkaloversio.php").empty());

  // Any other stored day, here "0", lets the check run once and store today.
  app().settings.main.paivita_day = "0";
  // The automatic check reads Vorkaloversio.php, not the .dat file the manual tests serve. An
  // answer equal to the running version shows nothing.
  sandbox().put_file("/maker/Vorkaloversio.php", VORKALO_VERSION);
  f.version_check_at_signin();
  EXPECT_EQ(requests_to("/maker/Vorkaloversio.php").size(), 1u);
  EXPECT_EQ(app().settings.main.paivita_day, today);  // written as "Paivita:1" + day
  EXPECT_TRUE(t->dialogs.shown.empty());
  // A failed automatic check goes to the error log only.
  app().settings.main.paivita_day = "0";
  // A page that is not a version makes the automatic check fail.
  sandbox().put_file("/maker/Vorkaloversio.php", "huolto");
  f.version_check_at_signin();
  EXPECT_TRUE(t->dialogs.shown.empty());
  EXPECT_EQ(last_log(), "Uuden version tarkistus ep\xe4onnistui!");
}
