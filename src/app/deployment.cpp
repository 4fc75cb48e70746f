/*
 * Fills a Deployment from the VORKALO_* environment variables, falling back to the live service
 * addresses. The data folder and CA file paths are converted with path_from_os.
 */
#include "app/deployment.h"

#include <algorithm>
#include <cstdlib>

#include "util/text.h"

namespace {
std::string env_or(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  // An empty value also falls back, so setting a variable to "" restores the default.
  return v && *v ? std::string(v) : std::string(fallback);
}
}  // namespace

Deployment Deployment::from_environment() {
  Deployment d;
  d.api_base = env_or("VORKALO_API_BASE", "https://rest.tuvora.fi/1.1/");
  d.www_base = env_or("VORKALO_WWW_BASE", "https://www.tuvora.fi/");
  d.maker_base = env_or("VORKALO_MAKER_BASE", "https://www.vorkalo.fi/");
  d.aijaa_base = env_or("VORKALO_AIJAA_BASE", "https://aijaa.com/");
  d.imgur_base = env_or("VORKALO_IMGUR_BASE", "https://api.imgur.com/3/");
  d.imgur_page_base = env_or("VORKALO_IMGUR_PAGE_BASE", "https://imgur.com/");
  d.imgur_image_base = env_or("VORKALO_IMGUR_IMAGE_BASE", "https://i.imgur.com/");
  d.tuvorakuva_base = env_or("VORKALO_TUVORAKUVA_BASE", "https://kuvat.tuvora.fi/");
  d.aijaa_host = env_or("VORKALO_AIJAA_HOST", "aijaa.com");
  d.tuvorakuva_name = env_or("VORKALO_TUVORAKUVA_NAME", "Tuvorakuva");
  d.data_dir = path_from_os(env_or("VORKALO_DATA_DIR", ""));
  d.open_route = env_or("VORKALO_OPEN_ROUTE", "api");
  d.ca_file = path_from_os(env_or("VORKALO_CA_FILE", ""));
  // A number from 1 to 16; anything else keeps the default.
  const std::string in_flight = env_or("VORKALO_READS_IN_FLIGHT", "");
  // Only one or two digits pass, so stoi can neither throw nor overflow. For example, "0" becomes
  // 1 and "40" becomes 16, while "3a" or "100" keep the default.
  if (!in_flight.empty() && in_flight.size() <= 2 &&
      in_flight.find_first_not_of("0123456789") == std::string::npos)
    d.reads_in_flight = std::clamp(std::stoi(in_flight), 1, 16);
  return d;
}
