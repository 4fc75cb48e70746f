// The listing editor's picture slots: adding, browsing, deleting, dropping, typing a name,
// and opening a queue row's pictures.
#include <gtest/gtest.h>

#include "editor/tform2.h"
#include "pictures/tform4.h"
#include "queue/tform1.h"
#include "test_app.h"
#include "test_paths.h"
#include "util/files.h"

namespace {
std::string fixture(const std::string& name) {
  return std::string(VORKALO_FIXTURES) + "/pictures/" + name;
}

struct State {
  int count, current;
  std::string counter;
  bool back, forward;
  bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& o, const State& s) {
  return o << s.count << "/" << s.current << " " << s.counter << " back " << s.back << " forward "
           << s.forward;
}

class EditorPictureSlots : public ::testing::Test {
 protected:
  TestApp t;
  TForm1& main = t.app->form1();
  TForm2& e = t.app->form2();
  std::string folder = t.app->data_folder + "ilmoitustenkuvat/";

  // A picture file in the pictures folder under this name.
  std::string put(const std::string& name, const std::string& source = "photo.jpg") {
    std::string bytes;
    read_file(fixture(source), bytes);
    write_file_atomic(folder + name, bytes);
    return folder + name;
  }
  // Slots 1..n filled by typing names into `image`, as a user would one by one.
  void add(const std::vector<std::string>& names) {
    for (const auto& n : names) {
      e.image.text = n;
      e.kuvalisatty();
    }
  }
  std::vector<std::string> files() const {
    return {e.picture_files.begin(), e.picture_files.end()};
  }
  State state() const {
    return {e.picture_count, e.current_picture, e.Kuvatieto.caption, e.taakse.enabled,
            e.eteen.enabled};
  }
};
}  // namespace

TEST_F(EditorPictureSlots, BrowsingWithTheArrows) {
  main.XiButton1Click();
  add({put("a.jpg"), put("b.jpg"), put("c.jpg")});
  EXPECT_EQ(state(), (State{3, 3, "Kuva 3/3", true, false}));
  e.taakseClick();
  EXPECT_EQ(state(), (State{3, 2, "Kuva 2/3", true, true}));
  EXPECT_EQ(e.image.text, folder + "b.jpg");
  EXPECT_EQ(e.preview_file, folder + "b.jpg");
  e.taakseClick();
  e.taakseClick();  // no slot before the first
  EXPECT_EQ(state(), (State{3, 1, "Kuva 1/3", false, true}));
  e.eteenClick();
  e.eteenClick();
  e.eteenClick();
  EXPECT_EQ(state(), (State{3, 3, "Kuva 3/3", true, false}));
  // A sixth picture is never stored.
  add({put("d.jpg"), put("e.jpg"), put("f.jpg")});
  EXPECT_EQ(e.picture_count, 5);
  e.ValitsekuvaClick();
  EXPECT_EQ(t.dialogs.last(), "Ei voi lis\xe4t\xe4 enemp\xe4\xe4 kuvia!");
  EXPECT_FALSE(t.app->form4().visible);
}

TEST_F(EditorPictureSlots, DeletingShiftsTheSlotsDown) {
  main.XiButton1Click();
  add({"1.jpg", "2.jpg", "3.jpg", "4.jpg"});
  e.picture_urls = {"u1", "u2", "u3", "u4", ""};
  e.vaihda_kuvaa(2);
  e.tyhjennakuvaClick();
  EXPECT_EQ(files(), (std::vector<std::string>{"1.jpg", "3.jpg", "4.jpg", "", ""}));
  EXPECT_EQ(e.picture_urls[1], "u3");
  EXPECT_EQ(e.picture_urls[3], "");
  EXPECT_EQ(state(), (State{3, 1, "Kuva 1/3", false, true}));
  // Slot 1 has no file but an address: it can be fetched by a click.
  EXPECT_EQ(e.XiPanel3.caption, "Lataa kuva (klikkaa)");

  for (int k = 0; k < 3; ++k) e.tyhjennakuvaClick();
  EXPECT_EQ(state(), (State{0, 0, "Kuva 0/0", false, false}));
  EXPECT_EQ(e.XiPanel3.caption, "Ei kuvaa");
}

TEST_F(EditorPictureSlots, DeletingAskWhetherTheFileGoesFromTheDisk) {
  main.XiButton1Click();
  const std::string a = put("a.jpg"), b = put("b.jpg");
  add({a, b});
  // Cancel keeps everything.
  t.dialogs.answers = {DialogResult::Cancel};
  e.tyhjennakuvaClick();
  EXPECT_EQ(t.dialogs.last(), "Poistetaanko kuvatiedosto levylt\xe4?\r\r" + b);
  EXPECT_EQ(e.picture_count, 2);
  // No takes the picture off the listing and leaves the file.
  t.dialogs.answers = {DialogResult::No};
  e.tyhjennakuvaClick();
  EXPECT_EQ(e.picture_count, 1);
  EXPECT_TRUE(file_exists(b));
  // Yes deletes the file as well.
  EXPECT_EQ(e.image.text, a);
  t.dialogs.answers = {DialogResult::Yes};
  e.tyhjennakuvaClick();
  EXPECT_EQ(e.picture_count, 0);
  EXPECT_FALSE(file_exists(a));
}

TEST_F(EditorPictureSlots, TypedOrPastedFileName) {
  main.XiButton1Click();
  const std::string a = put("kuva 1.jpg");
  e.imageEnter();
  e.image.text = "\"" + a + "\"";
  e.imageExit();
  EXPECT_EQ(e.image.text, a);
  EXPECT_EQ(e.picture_files[0], a);
  EXPECT_EQ(state(), (State{1, 1, "Kuva 1/1", false, false}));
  EXPECT_EQ(e.preview_file, a);
  EXPECT_GT(e.preview.bitmap.width, 0);
  EXPECT_LE(e.preview.bitmap.width, 400);

  // A name that cannot be shown gives the field its text back.
  e.imageEnter();
  e.image.text = folder + "puuttuu.jpg";
  e.imageExit();
  EXPECT_EQ(e.image.text, a);
  // Another good name replaces the shown slot.
  const std::string b = put("b.png", "photo.png");
  e.imageEnter();
  e.image.text = b;
  e.imageExit();
  EXPECT_EQ(files(), (std::vector<std::string>{b, "", "", "", ""}));
  EXPECT_EQ(e.picture_count, 1);
}

TEST_F(EditorPictureSlots, OpeningAQueueRow) {
  put("a.jpg");
  put("c.jpg");
  const struct {
    const char* names;
    const char* urls;
    std::vector<std::string> files;
    std::vector<std::string> addresses;
    State state;
    const char* caption;
  } cases[] = {
      // The first picture only as an address.
      {"puuttuu.jpg;a.jpg",
       "http://k/1;http://k/2",
       {"", "a.jpg", "", "", ""},
       {"http://k/1", "http://k/2", "", "", ""},
       {2, 1, "Kuva 1/2", false, true},
       "Lataa kuva (klikkaa)"},
      // Slot 3 with neither: the fourth and fifth do not count.
      {"a.jpg;a.jpg;;c.jpg;c.jpg",
       "",
       {"a.jpg", "a.jpg", "", "", ""},
       {"", "", "", "", ""},
       {2, 1, "Kuva 1/2", false, true},
       "Ei kuvaa"},
      // A name written on Windows resolves to the pictures folder.
      {"E:\\Vorkalo\\ilmoitustenkuvat\\c.jpg",
       "",
       {"E:\\Vorkalo\\ilmoitustenkuvat\\c.jpg", "", "", "", ""},
       {"", "", "", "", ""},
       {1, 1, "Kuva 1/1", false, false},
       "Ei kuvaa"},
      {"",
       "",
       {"", "", "", "", ""},
       {"", "", "", "", ""},
       {0, 0, "Kuva 0/0", false, false},
       "Ei kuvaa"},
  };
  for (const auto& c : cases) {
    main.kuvienavaaminen(c.names, c.urls);
    EXPECT_EQ(files(), c.files) << c.names;
    EXPECT_EQ(std::vector<std::string>(e.picture_urls.begin(), e.picture_urls.end()), c.addresses)
        << c.names;
    EXPECT_EQ(state(), c.state) << c.names;
    EXPECT_EQ(e.XiPanel3.caption, c.caption) << c.names;
    // The first slot's file is shown.
    EXPECT_EQ(e.preview_file.empty(), c.files[0].empty()) << c.names;
  }
}

TEST_F(EditorPictureSlots, DroppedFiles) {
  main.XiButton1Click();
  add({"1.jpg", "2.jpg", "3.jpg"});
  const std::vector<std::string> three = {fixture("photo.jpg"), fixture("photo.png"),
                                          fixture("photo.gif")};
  e.XiPanel3DropFiles(three);
  EXPECT_EQ(t.dialogs.last(), "Voit pudottaa max 5 kuvaa!");
  EXPECT_EQ(e.picture_count, 3);

  // Two fit; a damaged one among them is refused alone.
  t.dialogs.shown.clear();
  e.XiPanel3DropFiles({fixture("damaged.jpg"), fixture("photo.png")});
  EXPECT_EQ(t.dialogs.shown, std::vector<std::string>{"Kuva virhe!"});
  EXPECT_EQ(state(), (State{4, 4, "Kuva 4/4", true, false}));
  const std::string made = e.picture_files[3];
  EXPECT_EQ(made.rfind(folder + "vki", 0), 0u) << made;
  EXPECT_EQ(e.image.text, made);
  EXPECT_EQ(e.preview_file, made);

  // Nothing is taken while the picture buttons are off.
  e.Valitsekuva.enabled = false;
  e.XiPanel3DropFiles({fixture("photo.jpg")});
  EXPECT_EQ(e.picture_count, 4);
}

// A user's round: open a row, drop three pictures, look at them, delete the second, save.
TEST_F(EditorPictureSlots, EditedRowKeepsTheRemainingPicturesInOrder) {
  Grid& sg = main.sg;
  sg.set_cell(col::Title, 1, "Lamppu");
  sg.set_cell(col::Kpl, 1, "1");
  sg.set_cell(col::Tyyli, 1, "3");
  sg.set_cell(col::OstaHeti, 1, "10");
  sg.set_cell(col::Kunto, 1, "3");
  sg.set_cell(col::OsastonId, 1, "1201");
  sg.set_cell(col::Aukioloaika, 1, "5");
  sg.set_cell(col::Kuvaus, 1, "Toimii");
  sg.set_cell(col::Postinumero, 1, "33100");
  sg.set_cell(col::Maksutavat, 1, "100000");
  sg.set_cell(col::Toimitustavat, 1, "10000");
  sg.current_row = 1;
  main.XiButton2Click();
  e.XiPanel3DropFiles({fixture("photo.jpg"), fixture("photo.png"), fixture("photo.gif")});
  const std::vector<std::string> made = {e.picture_files[0], e.picture_files[1],
                                         e.picture_files[2]};
  e.taakseClick();
  e.taakseClick();
  e.eteenClick();
  EXPECT_EQ(e.Kuvatieto.caption, "Kuva 2/3");
  t.dialogs.answers = {DialogResult::No};
  e.tyhjennakuvaClick();
  e.XiButton4Click();
  EXPECT_FALSE(e.visible);
  EXPECT_EQ(sg.cell(col::Image, 1), made[0] + ";" + made[2]);
  EXPECT_EQ(main.sgDrawCell(col::Image, 1).text, "2");
}
