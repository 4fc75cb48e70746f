/*
 * Reads a decoded marketplace item document into a ParsedListing and the picture lists, works out
 * the open days between two marketplace times, and decides whether a picture address may be
 * downloaded. pilko_kohde_json reads each member through avaajson on a copy of the document. It
 * maps the texts for sale method, condition, payment and delivery onto indexes and flags, then
 * gathers picture addresses and ids with collect. item_picture_address_allowed splits addresses
 * with split_url and compares their scheme and host with the picture base. When the picture host
 * has no domain, it uses the domain of the API host.
 */
#include "editor/item_document.h"

#include <cmath>
#include <cstdio>

#include "editor/category_list.h"
#include "editor/tform2.h"
#include "net/json.h"
#include "util/datetime.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
bool starts_with(std::string_view text, std::string_view prefix) {
  // substr clips at the end of the text, so a text shorter than the prefix compares unequal and
  // does not throw.
  return text.substr(0, prefix.size()) == prefix;
}
bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A value cut from the text up to the next double quote is only an address or an id when
// it holds no escaped quote or control character: otherwise the cut ran out of a text
// member (a description with "/images/" in a link) and the piece is not one.
bool clean_piece(std::string_view piece) {
  // A line break, a tab or any other byte below 0x20 in the cut shows that it ran through a text
  // member, so the piece is rejected.
  for (char c : piece)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// Every text after `key` up to the next double quote, joined with ";".
std::string collect(std::string_view text, std::string_view key) {
  std::string joined;
  size_t at = 0;
  // Searching resumes at the closing quote of the previous piece, so each occurrence of the key is
  // taken once, in document order.
  while ((at = text.find(key, at)) != std::string_view::npos) {
    at += key.size();
    const size_t end = text.find('"', at);
    const std::string_view piece =
        text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (clean_piece(piece)) {
      if (!joined.empty()) joined += ';';
      joined += piece;
    }
    if (end == std::string_view::npos) break;
    at = end;
  }
  return joined;
}

bool digits(std::string_view text, int from, int count, int& value) {
  // from counts from 1.
  if (static_cast<int>(text.size()) < from - 1 + count) return false;
  // The length test comes first, so a short text fails rather than being read past its end. For
  // example, digits(text, 6, 2, v) reads the characters at indexes 5 and 6.
  value = 0;
  for (int k = 0; k < count; ++k) {
    const char c = text[static_cast<size_t>(from - 1 + k)];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool marketplace_time(std::string_view text, DateTime& t) {
  CalendarFields f;
  // The positions 1, 6, 9, 12, 15 and 18 are the fields of YYYY-MM-DDTHH:MM:SS. The separators
  // between the fields are not checked, and anything after the seconds is ignored.
  if (!digits(text, 1, 4, f.year) || !digits(text, 6, 2, f.month) || !digits(text, 9, 2, f.day) ||
      !digits(text, 12, 2, f.hour) || !digits(text, 15, 2, f.minute) ||
      !digits(text, 18, 2, f.second))
    return false;
  if (f.year < 1 || f.month < 1 || f.month > 12 || f.day < 1 || f.hour > 23 || f.minute > 59 ||
      f.second > 59)
    return false;
  static const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The Gregorian rule: a year divisible by 100 is a leap year only when it is also divisible by
  // 400.
  const bool leap = (f.year % 4 == 0 && f.year % 100 != 0) || f.year % 400 == 0;
  // February of a leap year gets 29 days. Every other month takes its length from the table.
  const int last = month_days[f.month - 1] + (f.month == 2 && leap ? 1 : 0);
  if (f.day > last) return false;
  t = encode_datetime(f);
  return true;
}

struct Url {
  std::string scheme, host;  // host with its port, lower case
};
bool split_url(std::string_view address, Url& url) {
  const size_t colon = address.find("://");
  if (colon == std::string_view::npos) return false;
  url.scheme = lower_cp1252(address.substr(0, colon));
  std::string_view rest = address.substr(colon + 3);
  const size_t slash = rest.find('/');
  url.host = lower_cp1252(rest.substr(0, slash));
  if (url.host.empty()) return false;
  // The whole address is scanned, not just the host. A space, a control byte, a backslash or a
  // double quote anywhere in it rejects it.
  for (char c : address)
    if (static_cast<unsigned char>(c) <= 0x20 || c == '\\' || c == '"') return false;
  // No user part: "https://kuvat.tuvora.fi@elsewhere/" must not pass as the picture host.
  return url.host.find('@') == std::string::npos;
}
std::string host_name(const std::string& host_port) {
  // A bracketed IPv6 host keeps its brackets and loses only what follows "]". Any other host loses
  // everything from its first ":", which is the port.
  if (!host_port.empty() && host_port[0] == '[')
    return host_port.substr(0, host_port.find(']') + 1);
  return host_port.substr(0, host_port.find(':'));
}
bool loopback(const std::string& host_port) {
  const std::string h = host_name(host_port);
  return h == "localhost" || h == "[::1]" || starts_with(h, "127.");
}
// "rest.tuvora.fi" -> "tuvora.fi"; empty for addresses and single labels.
std::string domain_of(const std::string& host) {
  // A host ending in a digit is taken as an IPv4 address, and a bracketed host as IPv6. Neither
  // has a domain.
  if (host.empty() || host[0] == '[' || (host.back() >= '0' && host.back() <= '9')) return {};
  const size_t last = host.rfind('.');
  if (last == std::string::npos || last == 0) return {};
  // last is above 0 here, so last - 1 is valid. With only one dot the host is its own domain:
  // "a.b" gives "a.b", and "x.a.b" also gives "a.b".
  const size_t before = host.rfind('.', last - 1);
  return before == std::string::npos ? host : host.substr(before + 1);
}
}  // namespace

bool open_days_between(const std::string& list_time, const std::string& closing_time,
                       std::string& days) {
  DateTime a = 0, b = 0;
  if (!marketplace_time(list_time, a) || !marketplace_time(closing_time, b)) return false;
  // fabs makes the order of the two times irrelevant. The difference is in days, the unit the
  // header gives.
  double d = std::fabs(b - a);
  if (d > 120) d = 120;
  char buf[40];
  // %.15g drops trailing zeros: a difference of 3 days gives "3" and 36 hours gives "1.5".
  std::snprintf(buf, sizeof buf, "%.15g", d);
  days = buf;
  return true;
}

void pilko_kohde_json(std::string_view document, const ItemDocumentContext& context,
                      ParsedListing& p, PictureLists& pictures) {
  std::string doc;
  doc.reserve(document.size());
  // Every 0xAD byte is written as the entity "&shy;" before any member is read, so all members see
  // the replaced text.
  for (char c : document) {
    if (c == '\xad')
      doc += "&shy;";
    else
      doc += c;
  }
  auto member = [&](std::string_view name) { return avaajson(doc, name); };

  p.title = member("title");
  const std::string category = member("category");
  p.category_id.clear();
  // The id is the text between the first ":" and the next ",": "x:1074,y" gives "1074". Without
  // either sign the id stays empty, and so does the looked-up name.
  if (const size_t colon = category.find(':'); colon != std::string::npos) {
    const size_t comma = category.find(',', colon + 1);
    if (comma != std::string::npos) p.category_id = category.substr(colon + 1, comma - colon - 1);
  }
  // Without a category list the name is empty even when the id is known.
  p.category_name =
      context.categories ? palautakategoriannimi(*context.categories, p.category_id) : "";
  p.location = member("location");
  // Only the exact location "Ulkomaat" marks the listing as abroad.
  p.abroad = p.location == "Ulkomaat";
  p.starting_price = price_from_number(member("startingPrice"));
  p.postal_code = member("postalCode");
  p.buy_now_price = price_from_number(member("buyNowPrice"));
  p.current_price = price_from_number(member("currentPrice"));
  p.quantity = member("quantity");
  p.minimum_increase = price_from_number(member("minimumIncrease"));
  p.delivery_price = price_from_number(member("deliveryPrice"));
  p.minimum_feedback = member("minimumFeedback");
  // The text "-32768" is treated as no minimum and left empty.
  if (p.minimum_feedback == "-32768") p.minimum_feedback.clear();
  p.delivery_terms = member("deliveryTerms");
  p.payment_terms = member("paymentTerms");
  p.description = member("description");
  p.list_time = member("listTime");
  p.closing_time = member("closingTime");
  p.status = member("status");
  p.bidder_count = member("bidderCount");
  p.republish_remaining = member("republishRemainingCount");
  // kokonaisluvuksi gives -1 for a text that is not a number, so a missing count means no
  // republishing.
  p.can_republish = kokonaisluvuksi(p.republish_remaining) > 0;
  p.vat = member("vat");
  // A missing vat reads as "0", and this also turns on the marginal-tax default for business users
  // below.
  if (p.vat.empty()) p.vat = "0";
  // Marginal tax is on when the document says so, or for a business account whose vat is "0".
  p.marginal_tax =
      starts_with(member("marginalTax"), "true") || (p.vat == "0" && context.business_user);
  p.identification_required = starts_with(member("identificationRequired"), "true");
  // Offers are allowed unless the member starts with "false", so a missing member keeps them
  // allowed.
  p.offers_allowed = !starts_with(member("offersAllowed"), "false");
  const std::string method = member("saleMethod");
  if (method == "auction") p.sale_method = 0;
  if (method == "hybrid") p.sale_method = 1;
  if (method == "buy-now") p.sale_method = 2;
  const std::string condition = member("condition");
  // An unknown or missing condition maps to index 0.
  p.condition = condition == "new"          ? 1
                : condition == "like-new"   ? 2
                : condition == "good"       ? 3
                : condition == "acceptable" ? 4
                : condition == "weak"       ? 5
                                            : 0;
  // The result is ignored. On an unreadable time, open_days keeps the value it already had.
  open_days_between(p.list_time, p.closing_time, p.open_days);

  const std::string pay = member("paymentMethods");
  p.payment = {};
  // The array is reset first, so only indexes 0, 2 and 5 (Buystyle1, 3 and 6) can end up set.
  p.payment[0] = contains(pay, "credit-transfer") || contains(pay, "wire-transfer");
  // The quotes make "cash" match only as a whole quoted value, not inside a longer name.
  p.payment[2] = contains(pay, "\"cash\"");
  p.payment[5] = contains(pay, "mobile-pay");
  const std::string delivery = member("deliveryMethods");
  p.delivery = {};
  p.delivery[0] = contains(delivery, "itella") || contains(delivery, "matkahuolto") ||
                  contains(delivery, "shipment");
  // Only Deliverystyle1 and Deliverystyle3 can be set from the document.
  p.delivery[2] = contains(delivery, "fetch") || contains(delivery, "pickup");

  // The two keys are collected separately over the whole text. The ids after "/images/" also come
  // from inside the "original" addresses collected on the line before.
  pictures.split_url(collect(doc, ",\"original\":\""));
  pictures.split_id(collect(doc, "/images/"));
}

bool item_picture_address_allowed(const std::string& address, const std::string& picture_base,
                                  const std::string& api_base) {
  Url url, pictures, api;
  if (!split_url(address, url) || !split_url(picture_base, pictures)) return false;
  // Plain http, and https to a loopback host, pass only when the picture base is itself on
  // loopback with the same scheme and host:port.
  if (url.scheme == "http" || (url.scheme == "https" && loopback(url.host)))
    return loopback(pictures.host) && url.host == pictures.host && url.scheme == pictures.scheme;
  if (url.scheme != "https") return false;
  const std::string host = host_name(url.host);
  // An exact host:port match with the picture base passes without a domain check.
  if (url.host == pictures.host) return true;
  // The marketplace serves pictures from hosts of its own domain.
  std::string domain = domain_of(host_name(pictures.host));
  // The API host's domain is used only when the picture host gives none, for example a picture
  // base on an IPv4 address.
  if (split_url(api_base, api) && domain.empty()) domain = domain_of(host_name(api.host));
  // url.host differs from host only when the address carries a port, and a domain match requires
  // that it carry none.
  if (domain.empty() || url.host != host) return false;  // no explicit port elsewhere
  // The host is either the domain itself or ends in "." plus the domain. With domain "a.fi",
  // "img.a.fi" passes but "xa.fi" does not, because the dot is required.
  return host == domain ||
         (host.size() > domain.size() + 1 &&
          host.compare(host.size() - domain.size() - 1, std::string::npos, "." + domain) == 0);
}
