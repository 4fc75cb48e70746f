/*
 * Builds an App that uses the fixture's scripted services, with its data folder inside the
 * temporary folder, and creates its windows unless told not to.
 */
#include "test_app.h"

TestApp::TestApp(bool create) {
  // Seeding with 1 makes the random values repeat from run to run.
  random.seed(1);
  Deployment d;
  d.api_base = "http://127.0.0.1:1/tuvora/api/1.1/";
  d.www_base = "http://127.0.0.1:1/tuvora/www/";
  d.maker_base = "http://127.0.0.1:1/maker/";
  d.data_dir = dir.folder();
  d.open_route = "api";
  app = std::make_unique<App>(services(), d, dir.folder() + "vorkalo");
  if (create) app->create_windows();
}

TestApp::TestApp(Deployment d, bool create) {
  random.seed(1);
  // The given data_dir is replaced, so the App's data stays in the temporary folder.
  d.data_dir = dir.folder();
  app = std::make_unique<App>(services(), d, dir.folder() + "vorkalo");
  if (create) app->create_windows();
}

Services TestApp::services() {
  Services s;
  s.dialogs = &dialogs;
  s.pump = &pump;
  s.clock = &clock;
  s.random = &random;
  s.shell = &shell;
  s.clipboard = &clipboard;
  s.browser = &browser;
  s.printing = &printing;
  s.scanner = &scanner;
  return s;
}
