// Listing pictures against the sandbox: the upload, downloads by address, the queue's
// missing pictures and the editor's download on demand.
#include <algorithm>

#include "editor/tform2.h"
#include "net/http.h"
#include "net/signin.h"
#include "pictures/decode.h"
#include "pictures/marketplace_pictures.h"
#include "queue/tform1.h"
#include "sandbox_fixture.h"
#include "test_paths.h"
#include "util/files.h"

namespace {
using tuvora_sandbox::Fault;
using tuvora_sandbox::Id;

// The result of read_file is not checked. A missing fixture gives an empty string, which the
// upload test asserts against.
std::string fixture_bytes(const std::string& name) {
  std::string bytes;
  read_file(std::string(VORKALO_FIXTURES) + "/pictures/" + name, bytes);
  return bytes;
}

// Starts from the base fixture's deployment and sends only picture downloads to the sandbox's
// picture path. Credentials are filled in, but no sign-in happens here.
class ListingPictures : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    Deployment d = app().deployment();
    d.tuvorakuva_base = sandbox().origin() + tuvora_sandbox::tuvorakuva_path;
    // Replacing the TestApp discards the base fixture's clock, so tick and local time are set
    // again.
    t = std::make_unique<TestApp>(d);
    t->clock.tick = 1000;
    t->clock.local = SystemClock().now();
    // Without an explicit sign-in, the upload test still expects a token header, so UploadFile2
    // signs in with these fields when it needs to.
    app().form1().userid.text = "demo";
    app().form1().password.text = "demo";
    lamp = item("Vanha p\u00f6yt\u00e4lamppu");
    bike = item("Polkupy\u00f6r\u00e4 28\" \u2013 huollettu");
  }
  TForm1& f1() { return app().form1(); }
  TForm2& f2() { return app().form2(); }
  // The seeded listing with this title, and the addresses of its pictures.
  Id item(const std::string& title) {
    // Returns Id{0} when no seeded title matches.
    return sandbox().with_store([&](tuvora_sandbox::Store& s) {
      for (const auto& [id, i] : s.items)
        if (i.title == title) return id;
      return Id{0};
    });
  }
  // Addresses are built from the store's picture ids, in store order, as picture_base +
  // "kuvat/<id>_orig.jpg".
  std::vector<std::string> picture_addresses(Id id) {
    const auto ids =
        sandbox().with_store([&](tuvora_sandbox::Store& s) { return s.items.at(id).pictures; });
    std::vector<std::string> out;
    for (Id p : ids)
      out.push_back(sandbox().picture_base() + "kuvat/" + std::to_string(p) + "_orig.jpg");
    return out;
  }
  // The full address is what the upload is called with. images_path below drops the origin, to
  // match request log paths and fault prefixes.
  std::string images_address(Id id) { return api() + "items/" + std::to_string(id) + "/images"; }
  std::string images_path(Id id) {
    return std::string(tuvora_sandbox::api_path) + "items/" + std::to_string(id) + "/images";
  }
  std::string write_picture(const std::string& name, const std::string& bytes) {
    const std::string file = app().data_folder + name;
    write_file_atomic(file, bytes);
    return file;
  }
  std::string pictures_folder() { return app().data_folder + "ilmoitustenkuvat/"; }
  // Counts logged requests to the picture path, so a test can show that a call downloaded nothing.
  int picture_gets() {
    int n = 0;
    for (const auto& r : sandbox().requests())
      if (r.path.find("/tuvorakuva/kuvat/") != std::string::npos) ++n;
    return n;
  }
  // Both stay 0 until SetUp looks them up by title.
  Id lamp = 0, bike = 0;
};
}  // namespace

TEST_F(ListingPictures, UploadStoresTheExactFileAndTheItemDocumentListsIt) {
  const std::string bytes = fixture_bytes("photo.jpg");
  ASSERT_FALSE(bytes.empty());
  const std::string file = write_picture("kuva.jpg", bytes);
  // An answer containing "images" marks a stored picture; the refused cases below lack that word.
  const std::string answer = UploadFile2(app(), images_address(lamp), file);
  EXPECT_NE(answer.find("images"), std::string::npos) << answer;

  const auto sent = requests_to(images_path(lamp));
  ASSERT_EQ(sent.size(), 1u);
  const auto& r = sent[0];
  // The request is one multipart part with the fixed boundary. Its Content-Length equals the body
  // picture_upload_body builds from the same bytes.
  EXPECT_EQ(r.header("Content-Type"),
            "multipart/form-data; boundary=" + std::string(picture_boundary));
  EXPECT_EQ(r.header("X-TuvoraApiToken"), app().api_token);
  EXPECT_EQ(r.header("Content-Length"), std::to_string(picture_upload_body(bytes).size()));
  ASSERT_EQ(r.parts.size(), 1u);
  EXPECT_EQ(r.parts[0].name, "image");
  EXPECT_EQ(r.parts[0].filename, "file");
  EXPECT_EQ(r.parts[0].content_type, "image/jpeg");
  EXPECT_TRUE(r.parts[0].content == bytes);

  // The new picture is in the item document and served at its address, byte for byte.
  const std::string document =
      xmlhttpget(app(), api() + "items/" + std::to_string(lamp), {}, {}, 10000);
  // After this upload the lamp has two pictures, and the new one is at index 1.
  const auto addresses = picture_addresses(lamp);
  ASSERT_EQ(addresses.size(), 2u);
  EXPECT_NE(document.find(addresses[1]), std::string::npos);
  std::string file_back;
  // fetch_listing_picture downloads the address and returns the written file's name in file_back.
  ASSERT_TRUE(fetch_listing_picture(app(), std::to_string(lamp), addresses[1], file_back));
  std::string downloaded;
  ASSERT_TRUE(read_file(file_back, downloaded));
  EXPECT_TRUE(downloaded == bytes);
}

// With a wrong password the sign-in fails, UploadFile2 returns an empty answer and no request
// reaches the images path.
TEST_F(ListingPictures, UploadNeedsASignIn) {
  f1().password.text = "wrong";
  const std::string file = write_picture("kuva.jpg", fixture_bytes("photo.jpg"));
  EXPECT_EQ(UploadFile2(app(), images_address(lamp), file), "");
  EXPECT_TRUE(requests_to(images_path(lamp)).empty());
}

TEST_F(ListingPictures, ExpiredTokenIsRenewedBeforeTheUpload) {
  ASSERT_TRUE(f1().check_api_token());
  const std::string first = app().api_token;
  // One millisecond past the token's lifetime forces a renewal. The log then holds exactly two
  // requests, authentication first and the upload second with the new token.
  t->clock.tick += api_token_lifetime_ms + 1;
  sandbox().clear_requests();
  const std::string file = write_picture("kuva.jpg", fixture_bytes("photo.jpg"));
  EXPECT_NE(UploadFile2(app(), images_address(lamp), file).find("images"), std::string::npos);
  const auto log = sandbox().requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].path.find("authentication"), std::string::npos);
  EXPECT_NE(app().api_token, first);
  EXPECT_EQ(log[1].header("X-TuvoraApiToken"), app().api_token);
}

// Answers without "images": the callers count the picture as failed.
TEST_F(ListingPictures, RefusedUploads) {
  const Id someone_elses = item("Sieniopas");
  const std::string jpeg = write_picture("kuva.jpg", fixture_bytes("photo.jpg"));
  const std::string text = write_picture("teksti.jpg", "ei kuva");
  // Each case must come back without "images" and with the marketplace's error code for that
  // refusal.
  const struct {
    std::string address, file, code;
  } cases[] = {
      {images_address(someone_elses), jpeg, "forbidden"},
      {images_address(99999999), jpeg, "not_found"},
      {images_address(lamp), text, "invalid_image"},
  };
  for (const auto& c : cases) {
    const std::string answer = UploadFile2(app(), c.address, c.file);
    EXPECT_EQ(answer.find("images"), std::string::npos) << answer;
    EXPECT_NE(answer.find(c.code), std::string::npos) << answer;
  }
  // Four more accepted uploads bring the lamp to five pictures. The fifth attempt is refused with
  // too_many_images, and the count stays at five.
  for (int k = 0; k < 4; ++k) UploadFile2(app(), images_address(lamp), jpeg);
  EXPECT_NE(UploadFile2(app(), images_address(lamp), jpeg).find("too_many_images"),
            std::string::npos);
  EXPECT_EQ(picture_addresses(lamp).size(), 5u);
}

TEST_F(ListingPictures, TheStopButtonDoesNotEndTheUploadButTheTimeOutDoes) {
  const std::string file = write_picture("kuva.jpg", fixture_bytes("photo.jpg"));
  ASSERT_TRUE(f1().check_api_token());
  Fault slow;
  slow.path_prefix = images_path(lamp);
  slow.delay_ms = 300;
  slow.times = 1;
  sandbox().add_fault(slow);
  // The hook runs on every message pump while the upload waits and raises the stop flag each time.
  // The upload still completes.
  t->pump.hook = [&] { app().stop_flag = true; };
  EXPECT_NE(UploadFile2(app(), images_address(lamp), file).find("images"), std::string::npos);

  // The flag is lowered so the second upload can end only by its 200 ms time-out, well under the
  // 1500 ms delay.
  app().stop_flag = false;
  slow.delay_ms = 1500;
  // The first fault was set for one request, so it is added again with the longer delay.
  sandbox().add_fault(slow);
  EXPECT_EQ(upload_picture(app(), images_address(lamp), file, 200), "");
  EXPECT_EQ(last_log(), "Url: " + images_address(lamp) + "\r\nTimeout 200");
}

TEST_F(ListingPictures, KuvanhakuDownloadsIntoThePicturesFolderAndTheEditorSlot) {
  const std::string address = picture_addresses(lamp)[0];
  const std::string number = std::to_string(lamp);
  // Slot 1 is index 0 of picture_files. The editor also shows the file in image.text and in the
  // preview.
  EXPECT_TRUE(kuvanhaku(app(), number, address, 1));
  const std::string file = listing_picture_file(app(), number, address);
  Bitmap b;
  EXPECT_TRUE(load_picture_file(file, b));
  EXPECT_EQ(f2().picture_files[0], file);
  EXPECT_EQ(f2().picture_count, 1);
  EXPECT_EQ(f2().image.text, file);
  EXPECT_GT(f2().preview.bitmap.width, 0);
  // The file is there now: no second download.
  const int gets = picture_gets();
  // The second call finds the file already on disk and makes no request.
  EXPECT_TRUE(kuvanhaku(app(), number, address, 1));
  EXPECT_EQ(picture_gets(), gets);
}

TEST_F(ListingPictures, FailedDownloadsKeepNoFile) {
  // The body is HTML served as image/jpeg, so the download must be rejected by its content, not by
  // its header.
  sandbox().put_file("/tuvorakuva/kuvat/sivu.jpg", "<html>ei kuva</html>", "image/jpeg");
  // substr(4) drops the leading "http", giving an https address on the same host. The sandbox has
  // no TLS, so the request fails.
  const std::string https = "https" + sandbox().picture_base().substr(4) + "kuvat/900001_orig.jpg";
  const struct {
    std::string address;
  } cases[] = {
      {sandbox().picture_base() + "kuvat/123_orig.jpg"},  // 404
      {sandbox().picture_base() + "kuvat/sivu.jpg"},      // not a picture
      {https},                                            // kept as https: no TLS here
      {"file:///etc/hostname"},
  };
  // n gives each case its own editor slot, 1 to 4.
  int n = 1;
  for (const auto& c : cases) {
    app().errorlog.lines.clear();
    EXPECT_FALSE(kuvanhaku(app(), "777", c.address, n)) << c.address;
    const std::string file = listing_picture_file(app(), "777", c.address);
    EXPECT_FALSE(file_exists(file)) << c.address;
    const auto& lines = app().errorlog.lines;
    // Every failure writes exactly three log lines: the error, the address, and the target file
    // that was not kept.
    ASSERT_EQ(lines.size(), 3u) << c.address;
    EXPECT_NE(lines[0].find("Kuvan haku ep\xe4onnistui. Lasterror: "), std::string::npos);
    EXPECT_NE(lines[1].find("Url: " + c.address), std::string::npos);
    EXPECT_NE(lines[2].find("Kohde: " + file), std::string::npos);
    ++n;
  }
  // A number that is not all digits names no file and fetches nothing.
  const int gets = picture_gets();
  // "../x" is refused before any request, so the picture count is unchanged.
  EXPECT_FALSE(kuvanhaku(app(), "../x", picture_addresses(lamp)[0], 1));
  EXPECT_EQ(picture_gets(), gets);
}

TEST_F(ListingPictures, MissingPicturesOfMarkedRowsAreFetched) {
  Grid& sg = f1().sg;
  // Row 0 is the header, so five rows give data rows 1 to 4. Row 1 is marked with two bike
  // pictures, row 2 is unmarked, and row 3 has a number with letters.
  sg.set_row_count(5);
  const auto bike_pictures = picture_addresses(bike);
  const auto set_row = [&](int r, const std::string& number, const std::string& names,
                           const std::string& urls, const char* mark) {
    sg.set_cell(col::Kohde, r, number);
    sg.set_cell(col::Title, r, "Kohde " + std::to_string(r));
    sg.set_cell(col::Image, r, names);
    sg.set_cell(col::Imageurl, r, urls);
    sg.set_cell(col::Valitse, r, mark);
  };
  set_row(1, std::to_string(bike), "", bike_pictures[0] + ";" + bike_pictures[1], "x");
  set_row(2, std::to_string(lamp), "", picture_addresses(lamp)[0], "");  // not marked
  set_row(3, "12ab", "", bike_pictures[0], "x");                         // bad number
  std::vector<std::string> titles;
  // Records each distinct progress caption as the pump runs. The titles count only row 1's two
  // pictures.
  t->pump.hook = [&] {
    if (titles.empty() || titles.back() != f1().progresstitle.caption)
      titles.push_back(f1().progresstitle.caption);
  };
  download_missing_pictures(app());

  const std::string a = listing_picture_file(app(), std::to_string(bike), bike_pictures[0]);
  const std::string b = listing_picture_file(app(), std::to_string(bike), bike_pictures[1]);
  // The fetched files are joined with ";" in the order of the addresses. The unmarked row and the
  // bad-number row keep empty cells.
  EXPECT_EQ(sg.cell(col::Image, 1), a + ";" + b);
  EXPECT_TRUE(file_exists(a) && file_exists(b));
  EXPECT_EQ(sg.cell(col::Image, 2), "");
  EXPECT_EQ(sg.cell(col::Image, 3), "");
  EXPECT_EQ(titles, (std::vector<std::string>{"Haetaan kuvia 1/2", "Haetaan kuvia 2/2"}));
  EXPECT_FALSE(f1().progress.visible);
  EXPECT_EQ(t->dialogs.last(),
            "Haettiin 2 kuvaa.\r\n\r\nKuvat, joita ei voitu hakea: 1kpl\r\n\r\n"
            "Voit yritt\xe4\xe4 kohteiden ilmoittamista uudelleen.");
  // The editor's slots are not touched by the queue's downloads.
  EXPECT_EQ(f2().picture_count, 0);
}

// A list file can name any address: pictures come only from the marketplace's own
// picture host, never from another server (here one on another port).
TEST_F(ListingPictures, MissingPicturesComeOnlyFromTheMarketplacesHost) {
  tuvora_sandbox::Server other;
  // A second sandbox on a port of its own. start must return a non-zero port.
  ASSERT_NE(other.start(0), 0);
  other.seed("demo");
  // The same picture id as the bike's first picture, but on the other server.
  const std::string foreign = other.picture_base() + "kuvat/" +
                              std::to_string(sandbox().with_store([&](tuvora_sandbox::Store& s) {
                                return s.items.at(bike).pictures.at(0);
                              })) +
                              "_orig.jpg";
  Grid& sg = f1().sg;
  sg.set_cell(col::Kohde, 1, std::to_string(bike));
  sg.set_cell(col::Title, 1, "Polkupy\xf6r\xe4");
  sg.set_cell(col::Imageurl, 1, foreign + ";" + picture_addresses(bike)[1]);
  sg.set_cell(col::Valitse, 1, "x");
  download_missing_pictures(app());
  // The other server is settled before its request log is read, so a late request would still
  // show.
  other.settle();
  EXPECT_TRUE(other.requests().empty());
  // The foreign slot stays empty while the second slot gets the marketplace file. The summary
  // counts the skipped address as one failure.
  EXPECT_EQ(split_slots(sg.cell(col::Image, 1))[0], "");
  EXPECT_EQ(split_slots(sg.cell(col::Image, 1))[1],
            listing_picture_file(app(), std::to_string(bike), picture_addresses(bike)[1]));
  EXPECT_EQ(last_log(), "Kuvaa ei haettu, osoite ei ole kauppapaikan: " + foreign);
  EXPECT_NE(t->dialogs.last().find("Kuvat, joita ei voitu hakea: 1kpl"), std::string::npos);
  other.stop();
}

TEST_F(ListingPictures, StopDuringMissingPicturesFetchesNoMoreButKeepsPresentNames) {
  Grid& sg = f1().sg;
  sg.set_row_count(3);
  // A file already in the pictures folder, named in both rows' Image cells.
  const std::string present = write_picture("ilmoitustenkuvat/oma.jpg", fixture_bytes("photo.jpg"));
  const auto bike_pictures = picture_addresses(bike);
  for (int r = 1; r <= 2; ++r) {
    sg.set_cell(col::Kohde, r, std::to_string(bike));
    sg.set_cell(col::Title, r, "Polkupy\xf6r\xe4");
    sg.set_cell(col::Image, r, "oma.jpg");
    sg.set_cell(col::Imageurl, r, bike_pictures[0] + ";" + bike_pictures[1]);
    sg.set_cell(col::Valitse, r, "x");
  }
  // Clicks stop as soon as the progress bar shows, before any picture request goes out.
  t->pump.hook = [&] {
    if (f1().progress.visible) f1().progressstopClick();
  };
  download_missing_pictures(app());
  EXPECT_EQ(picture_gets(), 0);
  EXPECT_EQ(sg.cell(col::Image, 1), "oma.jpg");
  EXPECT_EQ(sg.cell(col::Image, 2), "oma.jpg");
  EXPECT_NE(t->dialogs.last().find("Haettiin 0 kuvaa."), std::string::npos);
  (void)present;
}

TEST_F(ListingPictures, ClickOnThePreviewDownloadsTheShownSlot) {
  Grid& sg = f1().sg;
  sg.set_cell(col::Kohde, 1, std::to_string(lamp));
  sg.set_cell(col::Title, 1, "Vanha lamppu");
  sg.set_cell(col::Imageurl, 1,
              picture_addresses(lamp)[0] + ";" + sandbox().picture_base() + "kuvat/1_orig.jpg");
  // XiButton2Click opens the editor on the current row. Its two slots hold addresses only, so the
  // panel offers a download.
  sg.current_row = 1;
  f1().XiButton2Click();
  EXPECT_EQ(f2().XiPanel3.caption, "Lataa kuva (klikkaa)");
  EXPECT_EQ(f2().Kuvatieto.caption, "Kuva 1/2");
  f2().Image1Click();
  EXPECT_EQ(f2().XiPanel3.caption, "Ei kuvaa");
  EXPECT_EQ(f2().picture_files[0],
            listing_picture_file(app(), std::to_string(lamp), picture_addresses(lamp)[0]));
  EXPECT_GT(f2().preview.bitmap.width, 0);

  f2().eteenClick();
  EXPECT_EQ(f2().XiPanel3.caption, "Lataa kuva (klikkaa)");
  f2().Image1Click();
  // The second address names a picture id the store has no picture for, so the click ends in the
  // read-error caption with the slot left empty.
  EXPECT_EQ(f2().XiPanel3.caption, "Lukuvirhe");
  EXPECT_EQ(f2().picture_files[1], "");
}

// "Poista kuva" moves the slots; a click then fetches the shown slot's own picture, and a
// picture taken off the listing never comes back, neither by a click nor when publishing.
TEST_F(ListingPictures, ARemovedPictureNeverComesBack) {
  Grid& sg = f1().sg;
  const auto urls = picture_addresses(bike);
  ASSERT_GE(urls.size(), 2u);
  const std::string number = std::to_string(bike);
  sg.set_cell(col::Kohde, 1, number);
  sg.set_cell(col::Title, 1, "Polkupy\xf6r\xe4");
  sg.set_cell(col::Imageurl, 1, urls[0] + ";" + urls[1]);
  for (const auto& [c, text] :
       std::vector<std::pair<int, std::string>>{{col::Kpl, "1"},
                                                {col::Tyyli, "3"},
                                                {col::OstaHeti, "10"},
                                                {col::Kunto, "3"},
                                                {col::OsastonId, "1201"},
                                                {col::Aukioloaika, "5"},
                                                {col::Kuvaus, "Huollettu"},
                                                {col::Postinumero, "33100"},
                                                {col::Maksutavat, "100000"},
                                                {col::Toimitustavat, "10000"}})
    sg.set_cell(c, 1, text);
  sg.current_row = 1;
  // Opens the row, downloads picture 1, then removes it from the listing. The removal shifts the
  // second address into slot 0 while the file stays on disk.
  auto open_and_drop_the_first = [&] {
    f1().XiButton2Click();
    f2().Image1Click();  // picture 1 onto the disk
    const std::string first = f2().picture_files[0];
    EXPECT_EQ(first, listing_picture_file(app(), number, urls[0]));
    // One queued No answers the question tyhjennakuvaClick asks, so the file is kept.
    t->dialogs.answers = {DialogResult::No};  // off the listing, the file stays
    f2().tyhjennakuvaClick();
    EXPECT_TRUE(file_exists(first));
    EXPECT_EQ(f2().XiPanel3.caption, "Lataa kuva (klikkaa)");
    EXPECT_EQ(f2().picture_urls[0], urls[1]);
    return first;
  };
  // A click on the moved slot.
  const std::string first = open_and_drop_the_first();
  f2().Image1Click();
  const std::string second = listing_picture_file(app(), number, urls[1]);
  EXPECT_EQ(f2().picture_files[0], second);
  EXPECT_NE(second, first);
  EXPECT_EQ(f2().picture_count, 1);
  f2().XiButton5Click();

  // Saved with the second picture as an address only: publishing fetches that one.
  open_and_drop_the_first();
  // Second round: XiButton4Click saves the row with only urls[1] as an address and no file.
  // Marking the row then lets download_missing_pictures fetch that file, never urls[0].
  f2().XiButton4Click();
  EXPECT_EQ(sg.cell(col::Imageurl, 1), urls[1]);
  EXPECT_EQ(sg.cell(col::Image, 1), "");
  sg.set_cell(col::Valitse, 1, "x");
  download_missing_pictures(app());
  EXPECT_EQ(sg.cell(col::Image, 1), second);
}

// While the picture downloads, the commands that would save, clear or replace the listing
// are off and refused; closing the editor stops the download and drops the picture.
TEST_F(ListingPictures, TheEditorWaitsForItsDownloadAndClosingStopsIt) {
  Grid& sg = f1().sg;
  const auto urls = picture_addresses(bike);
  sg.set_cell(col::Kohde, 1, std::to_string(bike));
  sg.set_cell(col::Title, 1, "Polkupy\xf6r\xe4");
  sg.set_cell(col::Imageurl, 1, urls[0] + ";" + urls[1]);
  sg.current_row = 1;
  f1().XiButton2Click();
  Fault slow;
  // Cutting the origin off the address gives the path the fault's prefix is matched against.
  slow.path_prefix = urls[0].substr(sandbox().origin().size());
  slow.delay_ms = 400;
  sandbox().add_fault(slow);

  // The hook acts only on its first pump while the download runs. Every command it clicks must be
  // refused without a dialog.
  bool tried = false;
  t->pump.hook = [&] {
    if (tried) return;
    tried = true;
    TForm2& e = f2();
    EXPECT_TRUE(e.transfer_running());
    EXPECT_FALSE(e.XiButton4.enabled || e.XiButton8.enabled || e.XiButton6.enabled ||
                 e.XiButton2.enabled || e.tyhjennakuva.enabled || e.Valitsekuva.enabled);
    e.XiButton4Click();
    e.XiButton8Click();
    e.tyhjennakuvaClick();
    e.XiButton6Click();  // no input box
    e.Image1Click();     // no second download
  };
  f2().Image1Click();
  EXPECT_TRUE(tried);
  EXPECT_TRUE(t->dialogs.shown.empty());
  EXPECT_TRUE(f2().visible);
  // Both slots remain, slot 0 now has its file, and the row's Image cell stays empty because
  // nothing was saved.
  EXPECT_EQ(f2().picture_count, 2);
  EXPECT_EQ(f2().picture_files[0], listing_picture_file(app(), std::to_string(bike), urls[0]));
  EXPECT_EQ(sg.cell(col::Image, 1), "");  // not saved
  EXPECT_TRUE(f2().XiButton4.enabled && f2().tyhjennakuva.enabled && f2().Valitsekuva.enabled);

  // Closed during the download of the second picture.
  f2().eteenClick();
  // The slow fault now covers the second address, and the hook closes the editor during that
  // download.
  slow.path_prefix = urls[1].substr(sandbox().origin().size());
  sandbox().add_fault(slow);
  t->pump.hook = [&] {
    if (f2().visible) f2().XiButton5Click();
  };
  f2().Image1Click();
  // Closing ends the transfer, leaves slot 2 empty with no file on disk, and gives control back to
  // the queue window.
  EXPECT_FALSE(f2().visible);
  EXPECT_FALSE(f2().transfer_running());
  EXPECT_EQ(f2().picture_files[1], "");
  EXPECT_FALSE(file_exists(listing_picture_file(app(), std::to_string(bike), urls[1])));
  EXPECT_TRUE(f1().enabled);
}

// Addresses in a row came from the marketplace: a click fetches only from its picture hosts.
TEST_F(ListingPictures, AClickFetchesOnlyFromTheMarketplacesPictureHosts) {
  Grid& sg = f1().sg;
  // A host that is not one of the marketplace's picture hosts. The click makes no download, shows
  // the read-error caption and logs the address.
  const std::string foreign = "http://127.0.0.2:1/kuvat/1_orig.jpg";
  sg.set_cell(col::Kohde, 1, std::to_string(lamp));
  sg.set_cell(col::Title, 1, "Vanha lamppu");
  sg.set_cell(col::Imageurl, 1, foreign);
  sg.current_row = 1;
  f1().XiButton2Click();
  f2().Image1Click();
  EXPECT_EQ(f2().XiPanel3.caption, "Lukuvirhe");
  EXPECT_EQ(f2().picture_files[0], "");
  EXPECT_NE(last_log().find(foreign), std::string::npos);
}
