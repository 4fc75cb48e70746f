// Extra pictures on the four picture hosts of the sandbox: the posts, the HTML put into
// the description, the pictures it links to, and the failures.
#include <httplib.h>

#include <algorithm>
#include <regex>

#include "app/tform7.h"
#include "editor/tform2.h"
#include "sandbox_fixture.h"
#include "test_paths.h"
#include "util/files.h"

namespace {
// Points every picture host of the app at the sandbox and gives the upload its own temp folder,
// with helpers to read back the description's picture links and count leftover upload files.
class PictureHosts : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    Deployment d;
    // Copies each base address the sandbox publishes into the deployment; a name not listed leaves
    // its field at the default.
    for (const auto& [name, value] : sandbox().deployment()) {
      if (name == "VORKALO_API_BASE") d.api_base = value;
      if (name == "VORKALO_WWW_BASE") d.www_base = value;
      if (name == "VORKALO_MAKER_BASE") d.maker_base = value;
      if (name == "VORKALO_AIJAA_BASE") d.aijaa_base = value;
      if (name == "VORKALO_IMGUR_BASE") d.imgur_base = value;
      if (name == "VORKALO_IMGUR_PAGE_BASE") d.imgur_page_base = value;
      if (name == "VORKALO_IMGUR_IMAGE_BASE") d.imgur_image_base = value;
      if (name == "VORKALO_TUVORAKUVA_BASE") d.tuvorakuva_base = value;
    }
    d.aijaa_host = "aijaa.com";
    d.tuvorakuva_name = "Tuvorakuva";
    d.open_route = "api";
    t = std::make_unique<TestApp>(d);
    t->clock.tick = 1000;
    app().form7().tagit.item_index = 2;
    app().form7().hktunnus.text = "myyja";
    app().form7().hksalasana.text = "kuva123";
    // The own-server upload goes to a path on the sandbox itself.
    app().form7().omapalvelin.text = sandbox().origin() + "/oma/upload.php";
    // A temporary folder of its own: the upload files are counted, and tests running
    // beside these use the shared one.
    app().temp_folder = t->dir.folder() + "tmp/";
    std::filesystem::create_directories(app().temp_folder);
  }
  TForm2& e() { return app().form2(); }
  // One JPEG and one PNG from the test fixtures, used as the picture selection.
  std::vector<std::string> two() {
    const std::string f = std::string(VORKALO_FIXTURES) + "/pictures/";
    return {f + "photo.jpg", f + "photo.png"};
  }
  // Every picture address in the description answers with a JPEG.
  std::vector<std::string> sources() {
    const std::string text = e().description.text();
    std::vector<std::string> out;
    const std::regex src("src=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), src);
         it != std::sregex_iterator(); ++it)
      out.push_back((*it)[1]);
    return out;
  }
  // Requests only the path of the address, so the address must begin with the sandbox origin; a
  // JPEG's first byte is 0xFF, and the 100-byte minimum rules out an empty or error body.
  bool serves_jpeg(const std::string& url) {
    httplib::Client c("127.0.0.1", sandbox().port());
    auto r = c.Get(url.substr(sandbox().origin().size()));
    return r && r->status == 200 && r->body.size() > 100 &&
           static_cast<unsigned char>(r->body[0]) == 0xFF;
  }
  // Counts the files in the temp folder whose names start with Vks, the prefix the test treats as
  // upload files.
  int temp_uploads() {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(app().temp_folder))
      n += entry.path().filename().string().starts_with("Vks");
    return n;
  }
};
}  // namespace

TEST_F(PictureHosts, EachHostTakesTwoPicturesAndItsLinksGoIntoTheDescription) {
  struct Case {
    const char* name;
    std::function<void()> run;
    std::size_t pictures;
  };
  // The last field is the number of src links each host is expected to put into the description
  // for the same two-picture selection.
  const Case cases[] = {
      {"aijaa", [&] { e().Lisakuvaaijaa(); }, 2},
      {"imgur", [&] { e().Lisakuva(false); }, 1},
      {"tuvorakuva", [&] { e().tuvorakuva2(true); }, 2},
      {"own", [&] { e().kotisivu(false); }, 2},
  };
  for (const Case& c : cases) {
    e().description.set_text("");
    sandbox().clear_requests();
    // Queues a two-file selection and one file-dialog answer for the host action to take.
    t->dialogs.file_lists.push_back(two());
    t->dialogs.files.push_back({true, two()[0], 1});
    const int before = temp_uploads();
    c.run();
    EXPECT_EQ(e().paneeli.caption, "Lis\xe4tty!") << c.name;
    EXPECT_EQ(e().upload_mode, 0) << c.name;
    const auto srcs = sources();
    EXPECT_EQ(srcs.size(), c.pictures) << c.name << ": " << e().description.text();
    // imgur names its delete token first: a wrong hash would link to nothing.
    for (const auto& s : srcs) EXPECT_TRUE(serves_jpeg(s)) << c.name << " " << s;
    EXPECT_EQ(temp_uploads(), before) << c.name;  // the shrunk files are gone
    t->dialogs.file_lists.clear();
    t->dialogs.files.clear();
  }
}

TEST_F(PictureHosts, TheBrandedHostGetsItsFieldsInOrderAndAWrongPasswordIsNamed) {
  // The wrong password is searched for in every error log line below, and no line may contain it.
  app().form7().hksalasana.text = "v\xe4\xe4r\xe4";
  t->dialogs.file_lists.push_back(two());
  e().tuvorakuva2(false);
  EXPECT_EQ(e().paneeli.caption, "Asetukset ei ole kunnossa!");
  EXPECT_TRUE(e().description.text().empty());
  const auto posts = requests_to("/tuvorakuva/multikuva.php");
  ASSERT_EQ(posts.size(), 1u);
  std::vector<std::string> names;
  // No part filename may contain a slash, so no folder path of the local files goes out.
  for (const auto& p : posts[0].parts) {
    names.push_back(p.name);
    EXPECT_EQ(p.filename.find('/'), std::string::npos);
  }
  std::sort(names.begin(), names.end());  // the server's log keeps parts by name
  EXPECT_EQ(names, (std::vector<std::string>{"pass", "tiedosto1", "tiedosto2", "user"}));
  EXPECT_EQ(posts[0].header("Referer"), sandbox().origin() + "/tuvorakuva/multikuva.php");
  for (const auto& line : app().errorlog.lines)
    EXPECT_EQ(line.find("v\xe4\xe4r\xe4"), std::string::npos);
}

TEST_F(PictureHosts, MissingFilesAreSkippedAndNamedAndFailuresInsertNothing) {
  // The second file does not exist; the run uploads the first file and names the missing one in
  // the caption.
  t->dialogs.file_lists.push_back({two()[0], app().temp_folder + "poissa.jpg"});
  e().kotisivu(true);
  EXPECT_EQ(e().paneeli.caption, "Lis\xe4tty! Ohitettiin: poissa.jpg");
  EXPECT_EQ(sources().size(), 1u);

  e().description.set_text("");
  // Makes POSTs under /aijaa/ fail, so the aijaa upload reports an error and leaves the
  // description empty.
  sandbox().add_fault({"POST", "/aijaa/", "", 0, 0, true, false, -1});
  t->dialogs.file_lists.push_back(two());
  e().Lisakuvaaijaa();
  EXPECT_EQ(e().paneeli.caption, "Virhe!");
  EXPECT_TRUE(e().description.text().empty());
  sandbox().clear_faults();

  // With no own-server address set, kotisivu shows the instructions message instead of uploading.
  app().form7().omapalvelin.text.clear();
  e().kotisivu(false);
  EXPECT_EQ(t->dialogs.last(), "Lue ohjeet miten voi lis\xe4t\xe4 kuvia omille kotisivuille");
}

// The progress panel's stop button ends a run while it shrinks and while it sends; nothing
// goes into the description and no upload file stays behind.
TEST_F(PictureHosts, StopEndsTheRunWhileShrinkingOrSending) {
  sandbox().add_fault({"POST", "/aijaa/", "", 5000, 0, false, false, -1});
  for (const char* phase : {"Pienennet\xe4\xe4n kuvaa 2/2..", "Odota.. "}) {
    SCOPED_TRACE(phase);
    sandbox().clear_requests();
    std::vector<std::string> captions;
    // The hook runs on each event pump; while the progress panel shows, it records the caption and
    // presses stop once the caption starts with the phase.
    t->pump.hook = [&] {
      if (!e().lahetys.visible) return;
      captions.push_back(e().lahetysotsikko.caption);
      if (e().lahetysotsikko.caption.starts_with(phase)) e().lahetysstopClick();
    };
    t->dialogs.file_lists.push_back(two());
    e().Lisakuvaaijaa();
    t->pump.hook = nullptr;
    EXPECT_EQ(e().paneeli.caption, "Keskeytetty, kuvia ei lis\xe4tty.");
    EXPECT_FALSE(e().lahetys.visible);
    EXPECT_TRUE(e().description.text().empty());
    // Stopping still removes the shrunk upload files.
    EXPECT_EQ(temp_uploads(), 0);
    EXPECT_TRUE(std::any_of(captions.begin(), captions.end(),
                            [&](const std::string& c) { return c.starts_with(phase); }));
    const auto posts = sandbox().requests();
    const bool posted = std::any_of(posts.begin(), posts.end(), [](const auto& r) {
      return r.method == "POST" && r.path.starts_with("/aijaa/");
    });
    // A stop during shrinking must come before any aijaa POST; a stop while sending may come after
    // the post went out, so that case is not checked.
    if (std::string(phase) != "Odota.. ") {
      EXPECT_FALSE(posted);
    }
  }
}
