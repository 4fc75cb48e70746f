// "Hae tiedot kohteesta" against the sandbox's item documents.
#include <filesystem>

#include "app/tform7.h"
#include "editor/tform2.h"
#include "pictures/marketplace_pictures.h"
#include "queue/tform1.h"
#include "sandbox_fixture.h"
#include "util/files.h"

namespace {

// Each test starts from a deployment built here with every base address pointed at the sandbox and
// the "api" route. The fixture does not sign in, so a test has an API token only if it signs in
// itself.
class ItemFetch : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    Deployment d;
    d.api_base = sandbox().api_base();
    d.www_base = sandbox().www_base();
    d.maker_base = sandbox().maker_base();
    d.tuvorakuva_base = sandbox().origin() + tuvora_sandbox::tuvorakuva_path;
    d.open_route = "api";
    // The new TestApp replaces the one the base fixture made, so its clock has to be set again
    // here.
    t = std::make_unique<TestApp>(d);
    t->clock.tick = 1000;
    t->clock.local = SystemClock().now();
    // The pictures folder is created before any fetch, because fetched pictures are written into
    // it as files.
    create_folder(app().data_folder + "ilmoitustenkuvat");
    // The request log is cleared so that item_requests() sees only the requests the test body
    // causes, not those made during setup.
    sandbox().clear_requests();
  }
  TForm2& editor() { return app().form2(); }
  // The number of the seeded listing with this title.
  std::string number_of(const std::string& title_utf8) {
    // Returns the first seeded id whose title matches, as a decimal string. It returns an empty
    // string when no title matches, which FillsTheEditorWithoutSignIn asserts against.
    return sandbox().with_store([&](tuvora_sandbox::Store& s) {
      for (const auto& [id, item] : s.items)
        if (item.title == title_utf8) return std::to_string(id);
      return std::string();
    });
  }
  // Enters the text into the input box; true when no message followed it.
  bool fetch(const std::string& entered) {
    // The input box is itself recorded in shown. After the clear, a size of exactly 1 means no
    // message followed the fetch.
    t->dialogs.shown.clear();
    // The queued text answers the input box that XiButton6Click opens.
    t->dialogs.inputs.push_back(entered);
    editor().XiButton6Click();
    return t->dialogs.shown.size() == 1;  // the input box itself
  }
  std::vector<tuvora_sandbox::LoggedRequest> item_requests() {
    std::vector<tuvora_sandbox::LoggedRequest> out;
    // Only paths containing "/items/" are kept, so picture and authentication requests are not
    // counted as item fetches.
    for (const auto& r : sandbox().requests())
      if (r.path.find("/items/") != std::string::npos) out.push_back(r);
    return out;
  }
};

// Without a sign-in, one item request is made, with no token header and no query string, and every
// editor field comes from the seeded document.
TEST_F(ItemFetch, FillsTheEditorWithoutSignIn) {
  const std::string number = number_of("Retkiluistimet 55 cm");
  ASSERT_FALSE(number.empty());
  TForm2& e = editor();
  // The last dialog is streamed so a failure shows the message that appeared instead.
  EXPECT_TRUE(fetch(number)) << t->dialogs.last();
  EXPECT_EQ(e.Title.text, "Retkiluistimet 55 cm");
  EXPECT_EQ(e.Sellstyle.item_index, 1);
  EXPECT_EQ(e.category.text, "153");
  EXPECT_EQ(e.categorytext.text, "Hiihto");
  EXPECT_EQ(e.Startprice.text, "40.00");
  EXPECT_EQ(e.Increase.text, "1.00");
  EXPECT_EQ(e.price.text, "65.00");
  EXPECT_EQ(e.Deliveryprice.text, "8.90");
  EXPECT_EQ(e.zipcode.text, "40100");
  EXPECT_EQ(e.Minfbvalue.text, "");  // -32768
  EXPECT_EQ(e.Classification.item_index, 2);
  EXPECT_TRUE(e.hintaehdotus.checked);
  EXPECT_TRUE(e.Useauth.checked);
  EXPECT_TRUE(e.marginaltax.checked);
  EXPECT_TRUE(e.Buystyle1.checked && e.Buystyle3.checked && e.Buystyle6.checked);
  EXPECT_TRUE(e.Deliverystyle3.checked && !e.Deliverystyle1.checked);
  EXPECT_EQ(e.Opendays.text, "7");
  EXPECT_EQ(e.deliveryterms.text(), "L\xe4hetys Postin pakettina.\r\nNouto my\xf6s mahdollinen.");
  const std::string d = e.description.text();
  EXPECT_EQ(d.substr(0, 25), "<p><b>Retki&shy;luistimet");
  EXPECT_NE(d.find("\x96 \x93nordic\x94-malli"), std::string::npos);
  EXPECT_NE(d.find("\xc5 \xe4 \xf6 \x80 50 \\ / tab\there"), std::string::npos);
  EXPECT_GT(d.size(), 7000u);
  EXPECT_EQ(e.picture_count, 0);

  // Exactly one item request: a fetch without a token makes no second attempt.
  const auto asked = item_requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(asked[0].has_header("X-TuvoraApiToken"));
  EXPECT_EQ(asked[0].query, "");
}

// After a sign-in, the entered text is a full web address ending in the number. The item request
// then carries the current token.
TEST_F(ItemFetch, AbroadBuyNowWithTheTokenAndAnAddress) {
  app().form1().userid.text = "demo";
  app().form1().password.text = "demo";
  ASSERT_TRUE(app().form1().check_api_token());
  const std::string number = number_of("Villapaita, uusi, useita kokoja");
  EXPECT_TRUE(fetch(app().deployment().www_base + "kohteet/villapaita-uusi/" + number))
      << t->dialogs.last();
  TForm2& e = editor();
  EXPECT_EQ(e.Sellstyle.item_index, 2);
  EXPECT_EQ(e.Quantity.text, "5");
  EXPECT_EQ(e.price.text, "39.90");
  EXPECT_TRUE(e.islocationabroad.checked);
  EXPECT_EQ(e.zipcode.text, "");
  EXPECT_EQ(e.Minfbvalue.text, "10");
  EXPECT_EQ(e.Opendays.text, "120");  // open 200 days
  EXPECT_TRUE(e.Buystyle1.checked && e.Buystyle6.checked && !e.Buystyle3.checked);
  const auto asked = item_requests();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().header("X-TuvoraApiToken"), app().api_token);
}

// None of the three texts leads to a request: seven digits, a number with a trailing letter, and
// an address on another host. Each gets a refusal message and leaves the editor's title as it was.
TEST_F(ItemFetch, RefusedNumbersAskNothing) {
  TForm2& e = editor();
  e.Title.text = "ennallaan";
  for (const std::string entered : {"1234567", "5000001x", "https://x.invalid/muu/sivu"}) {
    EXPECT_FALSE(fetch(entered));
    // Only the first 22 characters are compared, so the text echoed after the shared start may
    // differ per input.
    EXPECT_EQ(t->dialogs.last().substr(0, 22), "Ei voitu avata kohdett") << entered;
  }
  // After the loop, the last message is the one for the third input; it ends with the address
  // exactly as entered.
  EXPECT_EQ(t->dialogs.last(), "Ei voitu avata kohdetta https://x.invalid/muu/sivu");
  EXPECT_TRUE(item_requests().empty());
  EXPECT_EQ(e.Title.text, "ennallaan");

  // A listing number nobody has: asked, and refused as well.
  fetch("99999999");
  // The same refusal text comes back, and the title set before the loop is still untouched.
  EXPECT_EQ(t->dialogs.last(), "Ei voitu avata kohdetta 99999999");
  EXPECT_EQ(e.Title.text, "ennallaan");
}

// The seeded description carries text that imitates document members. The merged picture list must
// have no "file:" address and no id containing 666, and it must hold exactly one picture.
TEST_F(ItemFetch, ForgedMembersInADescriptionStayText) {
  const std::string number = number_of("Objektiivi 50 mm f/1.8");
  fetch(number);
  TForm2& e = editor();
  EXPECT_EQ(e.Title.text, "Objektiivi 50 mm f/1.8");
  EXPECT_EQ(e.description.text().substr(0, 19), "Hyv\xe4 objektiivi 12\"");
  EXPECT_EQ(e.item_pictures.merge_url().find("file:"), std::string::npos);
  EXPECT_EQ(e.item_pictures.merge_id().find("666"), std::string::npos);
  EXPECT_EQ(picture_count(e.item_pictures.merge_url()), 1);
}

}  // namespace

namespace {

TEST_F(ItemFetch, ThreePicturesIntoTheSlots) {
  const std::string number = number_of("J\u00e4rjestelm\u00e4kamera ja kolme objektiivia");
  ASSERT_TRUE(fetch(number)) << t->dialogs.last();
  TForm2& e = editor();
  EXPECT_EQ(e.picture_count, 3);
  EXPECT_EQ(e.current_picture, 1);
  for (int n = 1; n <= 3; ++n) {
    // picture_files is zero-based while n counts slots from 1, so slot n is index n - 1.
    const std::string file = e.picture_files[static_cast<size_t>(n - 1)];
    EXPECT_EQ(file, listing_picture_file(app(), number, e.item_pictures.url[n - 1]));
    EXPECT_TRUE(file_exists(file));
  }
  EXPECT_TRUE(e.picture_files[3].empty());
  EXPECT_EQ(e.Kuvatieto.caption, "Kuva 1/3");
}

// A picture that fails, the first one too, leaves no gap: the others come each once, in
// their order.
TEST_F(ItemFetch, AFailedPictureLeavesNoGapAndForeignAddressesAreNotFetched) {
  const std::string number = number_of("Villapaita, uusi, useita kokoja");
  const auto pictures = sandbox().with_store(
      [&](tuvora_sandbox::Store& s) { return s.items.at(std::stoll(number)).pictures; });
  ASSERT_EQ(pictures.size(), 5u);
  TForm2& e = editor();
  // Two rounds, the first with picture 0 failing and the second with picture 1. clear_faults at
  // the top of each round leaves only that round's 404 in place.
  for (std::size_t failing : {0u, 1u}) {
    sandbox().clear_faults();
    tuvora_sandbox::Fault lost;
    lost.path_prefix =
        std::string(tuvora_sandbox::tuvorakuva_path) + "kuvat/" + std::to_string(pictures[failing]);
    lost.status = 404;
    sandbox().add_fault(lost);
    // The folder is emptied so the second round downloads again instead of finding the first
    // round's files.
    std::filesystem::remove_all(app().data_folder + "ilmoitustenkuvat");
    create_folder(app().data_folder + "ilmoitustenkuvat");
    ASSERT_TRUE(fetch(number)) << t->dialogs.last();
    std::vector<std::string> expected;
    // Expected holds the four other addresses in order. For example, with failing = 1 it is the
    // files for url[0], url[2], url[3] and url[4].
    for (std::size_t n = 0; n < 5; ++n)
      if (n != failing)
        expected.push_back(listing_picture_file(app(), number, e.item_pictures.url[n]));
    EXPECT_EQ(e.picture_count, 4) << failing;
    EXPECT_EQ(std::vector<std::string>(e.picture_files.begin(), e.picture_files.begin() + 4),
              expected)
        << failing;
    EXPECT_TRUE(e.picture_files[4].empty());
    EXPECT_EQ(e.Kuvatieto.caption, "Kuva 1/4");
    // The preview shows the first picture that arrived. With failing = 0 that is url[1]'s file.
    EXPECT_EQ(e.preview_file, expected[0]);
    EXPECT_NE(app().errorlog.lines.back().find("Kohde: "), std::string::npos);
  }

  // A document from a deployment whose picture host is another: nothing is fetched.
  sandbox().clear_faults();
  // The destructor resets the picture base with an empty string when the test body ends, including
  // an early return from a failed ASSERT.
  struct Restore {
    ~Restore() { sandbox().set_picture_base(""); }
  } restore;
  sandbox().set_picture_base("http://127.0.0.2:1/tuvorakuva/");
  ASSERT_TRUE(fetch(number_of("Kitara, korjattava"))) << t->dialogs.last();
  EXPECT_EQ(e.picture_count, 0);
  // The skipped host is named in the last error log line.
  EXPECT_NE(app().errorlog.lines.back().find("http://127.0.0.2:1/"), std::string::npos);
}

}  // namespace
