/*
 * Checks the category list that load_category_list returns, and the three-level chooser that picks
 * from it. Each list line starts with 'm' for a main category, 's' for a subcategory or 'c' for a
 * category, followed by an id, '=' and a name; a terminator line ends the list. The first tests
 * check the list's shape, its id rules and the lookup of a name by id. The Chooser fixture then
 * drives TForm3's lists and click handlers and checks what reaches TForm2's category fields. Every
 * Chooser test starts from SetUp, which clears the editor's category and shows the chooser with no
 * current category.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "editor/category_list.h"
#include "editor/tform2.h"
#include "editor/tform3.h"
#include "test_app.h"

namespace {
// One expected heading line of the list, with the number of 'c' lines that must follow it before
// the next heading.
struct Heading {
  const char* line;
  int categories;  // "c" lines under a subcategory; 0 for a main category
};
// The main categories and subcategories in display order.
const Heading tree[] = {
    {"m1=Ajoneuvot", 0},
    {"s2=Autojen varusteet ja varaosat", 7},
    {"s8=Autot", 6},
    {"s15=Kaksipy\xf6r\xe4iset", 6},
    {"s21=Muut", 6},
    {"m27=Antiikki", 0},
    {"s28=Antiikki yli 100 v", 4},
    {"s46=Vanhat tavarat yli 50 v", 4},
    {"s33=Muut", 4},
    {"m86=Elokuvat", 0},
    {"s845=Blu-ray", 16},
    {"s87=DVD", 16},
    {"s110=Videot", 16},
    {"s106=Muut formaatit", 3},
    {"s104=Muut", 1},
    {"m127=Harrastukset", 0},
    {"s128=Aseet", 3},
    {"s1079=Askartelu", 11},
    {"s132=Kalastus, er\xe4 ja retkeily", 7},
    {"s139=K\xe4sity\xf6t", 3},
    {"s143=Lemmikkitarvikkeet", 7},
    {"s151=Liikunta ja urheilu", 10},
    {"s174=Valokuvaus", 9},
    {"s161=Muut harrastukset", 4},
    {"m939=Kauneus ja terveys", 0},
    {"s940=Kauneudenhoito ja hyvinvointi", 10},
    {"m184=Kellot ja korut", 0},
    {"s185=Jalometallikorut", 6},
    {"s192=Kellot", 6},
    {"s199=Muut korut, ei jalometalliset", 6},
    {"m203=Ker\xe4ily", 0},
    {"s204=Militaria", 6},
    {"s224=Postikortit", 17},
    {"s242=Postimerkit", 10},
    {"s253=Rahat ja mitalit", 16},
    {"s217=Muut kortit", 6},
    {"s1155=Urheilu", 2},
    {"s211=Muut", 5},
    {"m262=Kirjat ja lehdet", 0},
    {"s683=Harrastekirjallisuus", 17},
    {"s263=Kaunokirjallisuus", 15},
    {"s658=Lasten ja nuorten kirjallisuus", 10},
    {"s271=Lehdet", 10},
    {"s280=Lukion oppikirjat", 11},
    {"s276=Muut oppikirjat", 1},
    {"s292=Sarjakuvat", 12},
    {"s302=Tietokirjallisuus", 18},
    {"s273=Muut", 5},
    {"m324=Kodin elektroniikka", 0},
    {"s325=Televisiot, Blu-Ray, DVD ja videot", 7},
    {"s779=Kodinkoneet", 7},
    {"s334=Musiikkilaitteet", 5},
    {"s332=Muu elektroniikka", 8},
    {"m338=Koti", 0},
    {"s339=Huonekalut", 14},
    {"s1064=Sisustaminen", 12},
    {"s349=Keitti\xf6tarvikkeet, astiat", 8},
    {"s353=Kodinkoneet ja kodin tarvikkeet", 13},
    {"s357=Piha, puutarha ja huonekasvit", 9},
    {"s950=Toimisto", 2},
    {"m375=Lastentarvikkeet", 0},
    {"s376=Lastenvaatteet 86-140 cm", 24},
    {"s841=Tarvikkeet", 5},
    {"s384=Lelut", 22},
    {"s390=Vauvanvaatteet", 12},
    {"m929=Laukut", 0},
    {"s930=Laukut ja lompakot", 8},
    {"m900=Matkat", 0},
    {"s909=Matkat", 10},
    {"s922=Matkailutarvikkeet", 2},
    {"m403=Musiikki", 0},
    {"s404=CD-levyt", 15},
    {"s427=Soittimet ja nuotit", 6},
    {"s434=Vinyylilevyt (LP)", 13},
    {"s422=Muut tallenteet", 5},
    {"s418=Muut", 3},
    {"m448=Pelit", 0},
    {"s449=Konsolipelit", 30},
    {"s470=K\xe4sikonsolit", 12},
    {"s493=PC-pelit", 8},
    {"s491=Muut tietokoneet", 1},
    {"s479=Muut pelit", 12},
    {"m502=Puhelimet", 0},
    {"s953=Matkapuhelimet, Apple", 4},
    {"s1069=Matkapuhelimet, HTC", 4},
    {"s954=Matkapuhelimet, Nokia", 5},
    {"s955=Matkapuhelimet, Samsung", 5},
    {"s956=Matkapuhelimet, Sony Ericsson", 5},
    {"s503=Matkapuhelimet, muut merkit", 4},
    {"s513=Muut puhelimet", 2},
    {"s516=Muuta", 3},
    {"s1122=\xc4lykellot", 17},
    {"m397=P\xe4\xe4syliput", 0},
    {"s398=P\xe4\xe4syliput", 3},
    {"m519=Rakentaminen", 0},
    {"s520=Rakentaminen", 6},
    {"m525=Sekalaista", 0},
    {"s526=Sekalaista", 2},
    {"m528=Taide ja design", 0},
    {"s529=Designhuonekalut ja -sisustus", 2},
    {"s532=Lasi", 6},
    {"s546=Posliini ja keramiikka", 9},
    {"s38=Taide", 7},
    {"s539=Muut", 6},
    {"m51=Tietotekniikka", 0},
    {"s52=Komponentit ja oheislaitteet", 20},
    {"s79=Ohjelmistot", 3},
    {"s83=Tietokoneet", 3},
    {"s72=Muu tietotekniikka", 4},
    {"s76=Muuta tietokoneaiheista", 2},
    {"m561=Vaatetus", 0},
    {"s570=Miestenvaatteet", 13},
    {"s582=Naistenvaatteet", 23},
    {"s597=Nuortenvaatteet 146-170 cm", 16},
    {"s562=Lastenvaatteet 86-140 cm", 24},
    {"s579=Asusteet", 2},
    {"m610=K-18", 0},
    {"s611=Elokuvat Blu-Ray", 7},
    {"s619=Elokuvat DVD", 7},
    {"s627=Elokuvat Video", 7},
    {"s635=K-18", 3},
};
}  // namespace

TEST(CategoryList, CountsAndHeadings) {
  const std::vector<std::string> lines = load_category_list();
  // The total is 23 main categories + 98 subcategories + 829 categories = 950, plus the terminator
  // line, giving 951.
  ASSERT_EQ(lines.size(), 951u);
  EXPECT_EQ(lines.back(), "xxx");
  std::map<char, int> types;
  // Counts lines by their first letter only, so the terminator "xxx" adds one to the 'x' count and
  // to no checked type.
  for (const std::string& l : lines) ++types[l[0]];
  EXPECT_EQ(types['m'], 23);
  EXPECT_EQ(types['s'], 98);
  EXPECT_EQ(types['c'], 829);

  // Headings in order, each subcategory followed by exactly its number of categories.
  std::size_t i = 0;
  for (const Heading& h : tree) {
    // A hard stop, so that the list being shorter than the tree cannot index past its end in the
    // lines below.
    ASSERT_LT(i, lines.size());
    EXPECT_EQ(lines[i], h.line);
    ++i;
    // Counts the run of 'c' lines after the heading; a main category is followed directly by its
    // first subcategory, so its count is 0.
    int n = 0;
    while (i < lines.size() && lines[i][0] == 'c') ++i, ++n;
    EXPECT_EQ(n, h.categories) << h.line;
  }
  // Every line except the terminator must be consumed by the walk, so no heading or category may
  // sit outside the tree.
  EXPECT_EQ(i, lines.size() - 1);
}

TEST(CategoryList, ExampleBlock) {
  const std::vector<std::string> lines = load_category_list();
  const std::vector<std::string> expected = {"s2=Autojen varusteet ja varaosat",
                                             "c3=Autojen lis\xe4varusteet",
                                             "c4=Autostereot ja muu autohifi",
                                             "c5=Klassikkoautojen varaosat",
                                             "c913=Korjausty\xf6kalut ja -laitteet",
                                             "c1074=Navigaattorit",
                                             "c6=Renkaat ja vanteet",
                                             "c7=Varaosat"};
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 9), expected);
}

TEST(CategoryList, IdRules) {
  const std::vector<std::string> lines = load_category_list();
  std::set<std::string> heading_ids;
  // names maps each category id to every name it is written with, and parents maps it to every
  // subcategory id it appears under.
  std::map<std::string, std::set<std::string>> names, parents;
  // The id of the latest 's' line, carried down to the 'c' lines that follow it.
  std::string parent;
  for (const std::string& l : lines) {
    // Main category and subcategory ids are collected so that category ids can be checked against
    // them below.
    if (l[0] == 'm' || l[0] == 's') heading_ids.insert(category_line_id(l));
    if (l[0] == 's') parent = category_line_id(l);
    if (l[0] != 'c') continue;
    const std::string id = category_line_id(l);
    ASSERT_FALSE(id.empty()) << l;
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << l;
    EXPECT_FALSE(category_line_name(l).empty()) << l;
    names[id].insert(category_line_name(l));
    // insert(...).second is false when this id was already recorded under the same subcategory,
    // which catches a category repeated inside one block.
    EXPECT_TRUE(parents[id].insert(parent).second) << "twice under one subcategory: " << l;
  }
  int repeated = 0;
  for (const auto& [id, under] : parents) {
    EXPECT_EQ(heading_ids.count(id), 0u) << "category id clashes with a heading: " << id;
    EXPECT_EQ(names[id].size(), 1u) << "one id, several names: " << id;
    // A category id may appear under several subcategories as long as its name stays the same; the
    // list has 58 such ids.
    if (under.size() > 1) ++repeated;
  }
  EXPECT_EQ(repeated, 58);
}

TEST(CategoryList, NameOfId) {
  const std::vector<std::string> lines = load_category_list();
  // The cases cover a category id, a main category id and a subcategory id (all give names), an
  // unknown id and an empty id (both give an empty name), and a category that is not in the
  // example block.
  const std::pair<const char*, const char*> cases[] = {
      {"1074", "Navigaattorit"},
      {"1", "Ajoneuvot"},
      {"2", "Autojen varusteet ja varaosat"},
      {"99999", ""},
      {"", ""},
      {"107", "Laserdisc"},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(palautakategoriannimi(lines, id), name) << id;
}

class Chooser : public ::testing::Test {
 protected:
  // TestApp owns the application; the two references below bind to its forms and stay valid for
  // the whole test.
  TestApp t;
  TForm2& editor = t.app->form2();
  TForm3& chooser = t.app->form3();

  void SetUp() override {
    editor.visible = true;
    editor.categorytext.text = "Valitse";
    editor.category.text.clear();
    chooser.show_chooser();
  }
  // Gives -1 when the item is absent, so the ASSERT_GE checks in pick_main and pick_sub stop the
  // test before a click with no selection.
  static int index_of(const ComboBox& list, const std::string& item) {
    for (std::size_t i = 0; i < list.items.size(); ++i)
      if (list.items[i] == item) return static_cast<int>(i);
    return -1;
  }
  void pick_main(const std::string& name) {
    // Selects by index and then calls the click handler, as a user's click would; setting the
    // index alone does not refill the next list.
    chooser.ListBox1.item_index = index_of(chooser.ListBox1, name);
    ASSERT_GE(chooser.ListBox1.item_index, 0) << name;
    chooser.ListBox1Click();
  }
  void pick_sub(const std::string& name) {
    chooser.ListBox2.item_index = index_of(chooser.ListBox2, name);
    ASSERT_GE(chooser.ListBox2.item_index, 0) << name;
    chooser.ListBox2Click();
  }
};

// The chooser opens at the row's category, and a search by part of a name finds it among
// hundreds; closing without a choice still delivers nothing.
TEST_F(Chooser, OpensAtTheCurrentCategoryAndSearchesByName) {
  // Opening at id 1074 selects its main category and subcategory and fills the category list, but
  // no category row is selected yet.
  chooser.show_chooser("1074");
  EXPECT_EQ(chooser.ListBox1.selected(), "Ajoneuvot");
  EXPECT_EQ(chooser.ListBox2.selected(), "Autojen varusteet ja varaosat");
  EXPECT_GE(index_of(chooser.ListBox3, "Navigaattorit"), 0);
  EXPECT_EQ(chooser.ListBox3.item_index, -1);
  // Losing focus with no row chosen must leave the editor's empty category untouched.
  chooser.FormDeactivate();
  EXPECT_EQ(editor.category.text, "");

  // Opening the chooser clears the search field, whatever id it is given.
  chooser.show_chooser("99999");  // not a category: the lists stay as they were
  EXPECT_EQ(chooser.haku.text, "");
  // A leading space and capital letters are expected to still match "Navigaattorit".
  chooser.haku.text = " NAVIG";
  chooser.hakuChange();
  // ListBox3 holds the names found and ListBox holds their ids at the same positions; a search
  // empties the subcategory list.
  EXPECT_EQ(chooser.ListBox3.items, std::vector<std::string>{"Navigaattorit"});
  EXPECT_EQ(chooser.ListBox.items, std::vector<std::string>{"1074"});
  EXPECT_TRUE(chooser.ListBox2.items.empty());
  // A category under two subcategories shows once.
  chooser.haku.text = "muut";
  chooser.hakuChange();
  std::vector<std::string> ids = chooser.ListBox.items;
  std::sort(ids.begin(), ids.end());
  // After sorting, adjacent_find returns end() only if no id occurs twice, so an id that sits
  // under several subcategories must be listed once.
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  EXPECT_FALSE(ids.empty());
  chooser.haku.text = "navig";
  chooser.hakuChange();
  // Choosing a search result delivers its name and id to the editor just as the three-step path
  // does.
  chooser.ListBox3.item_index = 0;
  chooser.ListBox3Click();
  EXPECT_EQ(editor.categorytext.text, "Navigaattorit");
  EXPECT_EQ(editor.category.text, "1074");
}

TEST_F(Chooser, ThreeStepsDeliverNameAndId) {
  EXPECT_TRUE(chooser.visible);
  // The main list holds the 23 main categories of the list, one per 'm' line.
  EXPECT_EQ(chooser.ListBox1.items.size(), 23u);
  pick_main("Ajoneuvot");
  EXPECT_EQ(chooser.ListBox2.items,
            (std::vector<std::string>{"Autojen varusteet ja varaosat", "Autot",
                                      "Kaksipy\xf6r\xe4iset", "Muut"}));
  pick_sub("Autojen varusteet ja varaosat");
  // Seven names and seven ids, which matches the count for "s2" in the heading tree.
  ASSERT_EQ(chooser.ListBox3.items.size(), 7u);
  ASSERT_EQ(chooser.ListBox.items.size(), 7u);
  chooser.ListBox3.item_index = index_of(chooser.ListBox3, "Navigaattorit");
  chooser.ListBox3Click();
  EXPECT_FALSE(chooser.visible);
  EXPECT_EQ(editor.categorytext.text, "Navigaattorit");
  EXPECT_EQ(editor.category.text, "1074");
  // After a choice the chooser hides and the editor is enabled again.
  EXPECT_TRUE(editor.enabled);

  // Shown again, the lists keep their contents and the main list is not refilled; losing
  // the focus without a new choice keeps the editor's category.
  chooser.show_chooser();
  EXPECT_EQ(chooser.ListBox1.items.size(), 23u);
  EXPECT_EQ(chooser.ListBox3.items.size(), 7u);
  // The editor fields are changed while the chooser is open; closing without a choice must keep
  // these new values and not write back the earlier choice.
  editor.categorytext.text = "Autot";
  editor.category.text = "8";
  chooser.FormDeactivate();
  EXPECT_FALSE(chooser.visible);
  EXPECT_EQ(editor.categorytext.text, "Autot");
  EXPECT_EQ(editor.category.text, "8");
}

TEST_F(Chooser, SubcategoryNamesAreComparedWhole) {
  const std::vector<std::string> lines = load_category_list();
  // Collects the ids of the 'c' lines that directly follow the exact heading line; an absent
  // heading gives an empty vector.
  auto ids_under = [&](const std::string& heading) {
    std::vector<std::string> ids;
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != heading) ++i;
    for (++i; i < lines.size() && lines[i][0] == 'c'; ++i)
      ids.push_back(category_line_id(lines[i]));
    return ids;
  };
  // "Antiikki": the four categories of 33=Muut; "Elokuvat": the one category of 104=Muut,
  // not those of "Muut formaatit".
  const char* mains[] = {"Antiikki", "Elokuvat"};
  // "Muut" is a subcategory name under several main categories, and "Muut formaatit" begins with
  // it, so a lookup that matches on the name alone or on a prefix would give the wrong ids.
  const std::vector<std::string> expected[] = {ids_under("s33=Muut"), ids_under("s104=Muut")};
  EXPECT_EQ(expected[0].size(), 4u);
  EXPECT_EQ(expected[1].size(), 1u);
  for (std::size_t k = 0; k < std::size(mains); ++k) {
    pick_main(mains[k]);
    pick_sub("Muut");
    // pick_main runs again on each pass, which must replace the subcategory list from the previous
    // main category.
    EXPECT_EQ(chooser.ListBox.items, expected[k]) << mains[k];
    EXPECT_EQ(chooser.ListBox3.items.size(), expected[k].size());
  }
}

TEST_F(Chooser, ClosingWithoutChoiceKeepsCategory) {
  editor.categorytext.text = "Navigaattorit";
  editor.category.text = "1074";
  // Choosing a main category alone delivers nothing, so closing afterwards must keep the editor's
  // earlier category.
  pick_main("Koti");
  chooser.FormDeactivate();
  EXPECT_FALSE(chooser.visible);
  EXPECT_EQ(editor.categorytext.text, "Navigaattorit");
  EXPECT_EQ(editor.category.text, "1074");
  EXPECT_EQ(chooser.palautakategoriannimi("1074"), "Navigaattorit");
}
