#pragma once
// The visitor counter picture in a listing's description: added at the end, or the one
// already there renewed with the current settings.
#include <string>
#include <vector>

#include "util/controls.h"

struct CounterSettings {
  std::string serveri;  // counter address, http(s)
  int style = 0;        // item of the "Laskurin tyyppi" choice
  Color colour = clRed;
  std::string number;  // a fresh counter number
  // The maker's host names: a description naming neither gets the product-page link.
  std::vector<std::string> maker_hosts;
  std::string product_page;
};

enum class CounterOutcome { Added, Renewed, NotFound, BadAddress };

struct CounterResult {
  std::string description;  // unchanged unless Added or Renewed
  CounterOutcome outcome = CounterOutcome::NotFound;
};

// True for an "http://" or "https://" address with a host and no blanks or controls.
bool valid_counter_address(const std::string& address);
// The counter reference: src="<address>?nro=N&tyyppi=S&vari=RRGGBB">.
std::string counter_reference(const CounterSettings& settings);
CounterResult lisaa_kavijalaskuri(const std::string& description, const CounterSettings& settings);
