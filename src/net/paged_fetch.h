#pragma once
// Paged list download and the seller-number lookup of the website's search.
#include <functional>
#include <string>
#include <string_view>

class NetSession;

// First and last page (1-based) that hold the items offset+1 .. offset+count.
struct PageRange {
  int first = 1;
  int last = 0;
};
PageRange page_range(int page_size, int count, int offset);

// Fetches the pages of the template ("sivujenkoko" = page size, "sivuindeksi" = page) and
// joins them; stops at the first page without the marker. Addresses with "/sales" or
// "/purchases" are API pages and go with the token of the user name and password.
// page_read, when set, hears (pages read, pages in the range) after each page.
using PageProgress = std::function<void(int done, int total)>;
std::string haesivuja(NetSession& app, std::string_view user_name, std::string_view password,
                      const std::string& address_template, const std::string& marker, int page_size,
                      int count, int offset, const PageProgress& page_read = {});

// The seller number of a user name (already UTF-8 and HTTPEncoded), or the empty text.
std::string tunnuksestaid(NetSession& app, const std::string& user_name_encoded);
