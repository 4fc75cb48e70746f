#include "app/app.h"

#include "app/tform7.h"
#include "bulk/tform11.h"
#include "editor/tform2.h"
#include "editor/tform3.h"
#include "html/tform6.h"
#include "listings/tform5.h"
#include "listings/tform9.h"
#include "net/http.h"
#include "net/transport.h"
#include "pictures/tform4.h"
#include "queue/tform1.h"
#include "sales/tform10.h"
#include "sales/tform8.h"
#include "util/files.h"

App::App(Services services, Deployment deployment, std::string executable)
    : program_clock(*services.clock),
      services_(services),
      deployment_(std::move(deployment)),
      executable_(std::move(executable)) {}

App::~App() = default;

void App::create_windows() {
  // The order matters: the main window reads the settings while it is created and the
  // later windows copy the values into their controls; TForm8 comes before TForm7.
  form1_ = std::make_unique<TForm1>(*this);
  form2_ = std::make_unique<TForm2>(*this);
  // The listing editor makes the one request object. Both values of the WinHttp setting
  // select the same transport; the setting only names the class in log lines.
  if (!create_xmlhttp(*this, settings.settings.winhttp, form1_->useragent))
    dialogs().show_message("Virhe: Vorkalo vaatii toimiakseen " +
                           xmlhttp_progid(settings.settings.winhttp));
  form3_ = std::make_unique<TForm3>(*this);
  form4_ = std::make_unique<TForm4>(*this);
  form5_ = std::make_unique<TForm5>(*this);
  form6_ = std::make_unique<TForm6>(*this);
  form8_ = std::make_unique<TForm8>(*this);
  form7_ = std::make_unique<TForm7>(*this);
  form9_ = std::make_unique<TForm9>(*this);
  form10_ = std::make_unique<TForm10>(*this);
  form11_ = std::make_unique<TForm11>(*this);
}

void App::virhelogi(const std::string& message) {
  errorlog.lines.push_back(format_datetime("dd/mm hh:nn:ss", program_clock.GetDT()) + " " +
                           message);
}

bool App::save_errorlog() {
  if (errorlog.empty() || errorlog_file.empty()) return false;
  // The lines name local paths and buyers' listings: readable by the user only.
  return write_private_file_atomic(errorlog_file, errorlog.text());
}

void App::show_errorlog_file() {
  if (shell().open_document(errorlog_file)) return;
  std::string text;
  if (!read_file(errorlog_file, text)) text.clear();
  dialogs().show_text("Virhelogi", "Tiedosto: " + errorlog_file, text);
}

void App::avaalinkki(const std::string& target) {
  if (!shell_target_allowed(target)) {
    virhelogi("Ei avattu, ei http- tai https-osoite eik\xe4 tiedosto: " + target);
    return;
  }
  shell().open(target);
}
