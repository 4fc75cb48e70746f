#pragma once
// Base addresses and switches that belong to the deployment, read from the environment
// at start with the real service's addresses as defaults.
#include <string>

#include "net/session.h"

// api_base, www_base, maker_base and ca_file come from ServiceAddresses.
struct Deployment : ServiceAddresses {
  std::string aijaa_base;
  std::string imgur_base;
  std::string imgur_page_base;
  std::string imgur_image_base;
  std::string tuvorakuva_base;
  std::string aijaa_host;       // VORKALO_AIJAA_HOST: the host name aijaa answers link to
  std::string tuvorakuva_name;  // VORKALO_TUVORAKUVA_NAME: the branded host's display name
  std::string data_dir;    // VORKALO_DATA_DIR: use this data folder instead of choosing one
  std::string open_route;  // "api" or "website"

  // Reads the VORKALO_* variables; unset ones keep the defaults.
  static Deployment from_environment();
};
