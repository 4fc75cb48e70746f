#pragma once
// The SANE library's own test device, configured in a private folder. The library reads its
// configuration folder once per process, so every test shares one folder and rewrites the
// device's options before it starts the library again.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <fstream>
#include <string>

struct SaneTestDevice {
  std::string depth = "8";
  bool three_pass = false;
  bool hand_scanner = false;
  std::string picture = "Color pattern";
  bool non_blocking = false;
  std::string read_status = "Default";
  bool read_delay = false;
  int read_limit = 0;  // bytes a read gives at most; 0: no limit
  int width_mm = 40;
  int height_mm = 30;
};

inline const std::string& sane_test_folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/vorkalo-sane-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    const std::string dir = made ? made : "/tmp";
    std::ofstream(dir + "/dll.conf") << "test\n";
    ::setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
    // The library unloads its backends at sane_exit, and with the test backend goes the
    // static that holds its copy of the configuration path: the leak checker then reports
    // that string as lost. Loaded here for the whole process, from the folder beside the
    // library where the library looks for it, the backend stays mapped.
    if (void* sane = ::dlopen("libsane.so.1", RTLD_NOW)) {
      char origin[PATH_MAX] = "";
      if (::dlinfo(sane, RTLD_DI_ORIGIN, origin) == 0)
        ::dlopen((std::string(origin) + "/sane/libsane-test.so.1").c_str(),
                 RTLD_NOW | RTLD_NODELETE);
    }
    return dir;
  }();
  return folder;
}

inline void configure_sane_test_device(const SaneTestDevice& d) {
  auto flag = [](bool b) { return b ? "true" : "false"; };
  std::ofstream(sane_test_folder() + "/test.conf")
      << "number_of_devices 2\n"
      << "mode Color\n"
      << "depth " << d.depth << "\n"
      << "hand-scanner " << flag(d.hand_scanner) << "\n"
      << "three-pass " << flag(d.three_pass) << "\n"
      << "three-pass-order RGB\n"
      << "resolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\nresolution 50.0\n"
      << "test-picture \"" << d.picture << "\"\n"
      << "read-delay " << flag(d.read_delay) << "\nread-delay-duration 100000\n"
      << "read-limit " << flag(d.read_limit > 0) << "\nread-limit-size "
      << (d.read_limit > 0 ? d.read_limit : 1) << "\n"
      << "read-status-code \"" << d.read_status << "\"\n"
      << "non-blocking " << flag(d.non_blocking) << "\n"
      << "select-fd " << flag(d.non_blocking) << "\n"
      << "geometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\n"
      << "tl_x 0.0\ntl_y 0.0\nbr_x " << d.width_mm << ".0\nbr_y " << d.height_mm << ".0\n";
}
