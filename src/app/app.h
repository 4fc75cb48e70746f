#pragma once
// The App owns every window model, the services and the run state shared by all windows.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/deployment.h"
#include "app/error_log.h"
#include "app/services.h"
#include "app/settings_store.h"
#include "net/session.h"
#include "util/datetime.h"

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TForm9;
class TForm10;
class TForm11;
class HttpTransport;
class Scanner;

struct Services {
  Dialogs* dialogs = nullptr;
  Pump* pump = nullptr;
  Clock* clock = nullptr;
  Random* random = nullptr;
  Shell* shell = nullptr;
  Clipboard* clipboard = nullptr;
  Browser* browser = nullptr;
  Printing* printing = nullptr;
  Scanner* scanner = nullptr;  // none: no scanner can be found
};

class App : public NetSession {
 public:
  App(Services services, Deployment deployment, std::string executable);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Creates the eleven windows in the program's order. The main window chooses the data
  // folder and reads the settings while it is created.
  void create_windows();

  Dialogs& dialogs() { return *services_.dialogs; }
  Pump& pump() override { return *services_.pump; }
  Clock& clock() override { return *services_.clock; }
  Random& random() override { return *services_.random; }
  Shell& shell() { return *services_.shell; }
  Clipboard& clipboard() { return *services_.clipboard; }
  Browser& browser() { return *services_.browser; }
  Printing& printing() { return *services_.printing; }
  Scanner* scanner() { return services_.scanner; }
  const Deployment& deployment() const override { return deployment_; }
  const std::string& executable() const { return executable_; }

  TForm1& form1() { return *form1_; }
  TForm2& form2() { return *form2_; }
  TForm3& form3() { return *form3_; }
  TForm4& form4() { return *form4_; }
  TForm5& form5() { return *form5_; }
  TForm6& form6() { return *form6_; }
  TForm7& form7() { return *form7_; }
  TForm8& form8() { return *form8_; }
  TForm9& form9() { return *form9_; }
  TForm10& form10() { return *form10_; }
  TForm11& form11() { return *form11_; }

  // Shared run state; stop_flag and the network state come from NetSession.
  ProgramClock program_clock;
  ApiTime api_time;
  int marketplace_month = 0;  // month of the marketplace clock at sign-in; 0 before it
  ErrorLog errorlog;
  std::string data_folder;    // ends with a separator
  std::string temp_folder;    // ends with a separator
  std::string errorlog_file;  // fixed at start; does not follow a later data folder move
  // Settings read from "Vorkalo.dat", waiting for the windows created later (settings_file).
  SettingsStore settings;

  // virhelogi: one line "dd.mm hh:nn:ss message" in the in-memory log.
  void virhelogi(const std::string& message) override;
  // Saves the in-memory log over errorlog_file when it is not empty; true when it was
  // written. The windows ignore a failure.
  bool save_errorlog();
  // Opens a file or a web address with the desktop.
  void avaalinkki(const std::string& target);
  // Shows errorlog_file with the desktop's program for it or, where the desktop has none,
  // in the program's own read-only window with the file's path.
  void show_errorlog_file();

  // Order in which create_windows made the windows (class names), for checks.
  const std::vector<std::string>& creation_order() const { return creation_order_; }
  void note_created(const std::string& class_name) { creation_order_.push_back(class_name); }

 private:
  Services services_;
  Deployment deployment_;
  std::string executable_;
  std::vector<std::string> creation_order_;
  std::unique_ptr<TForm1> form1_;
  std::unique_ptr<TForm2> form2_;
  std::unique_ptr<TForm3> form3_;
  std::unique_ptr<TForm4> form4_;
  std::unique_ptr<TForm5> form5_;
  std::unique_ptr<TForm6> form6_;
  std::unique_ptr<TForm7> form7_;
  std::unique_ptr<TForm8> form8_;
  std::unique_ptr<TForm9> form9_;
  std::unique_ptr<TForm10> form10_;
  std::unique_ptr<TForm11> form11_;
};
