#pragma once
// Base addresses and switches that belong to the deployment, read from the environment
// at start with the real service's addresses as defaults.
#include <string>

struct Deployment {
  std::string api_base;
  std::string www_base;
  std::string maker_base;
  std::string aijaa_base;
  std::string imgur_base;
  std::string imgur_page_base;
  std::string imgur_image_base;
  std::string tuvorakuva_base;
  std::string aijaa_host;       // VORKALO_AIJAA_HOST: the host name aijaa answers link to
  std::string tuvorakuva_name;  // VORKALO_TUVORAKUVA_NAME: the branded host's display name
  std::string data_dir;    // VORKALO_DATA_DIR: use this data folder instead of choosing one
  std::string open_route;  // "api" or "website"
  // VORKALO_CA_FILE: the certificate authorities https peers are checked against instead
  // of the system's (a test marketplace's own); empty = the system's.
  std::string ca_file;

  // Reads the VORKALO_* variables; unset ones keep the defaults.
  static Deployment from_environment();
};
