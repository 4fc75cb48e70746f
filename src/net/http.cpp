/*
 * Builds the program's HTTP operations on the session's HttpTransport. send guards against a
 * missing transport. xmlhttpget and http_send turn an HttpAnswer into body text, or into the empty
 * text plus an error log line. get_request builds the identical request for xmlhttpget, its read
 * ahead and its peek. create_xmlhttp must run before any request. Marketplace answers are decoded
 * by their own repair path, and http_send answers by the Content-Type charset.
 */
#include "net/http.h"

#include "net/download.h"
#include "net/session.h"
#include "net/transport.h"
#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Without a transport the answer carries only the error text, which the callers log.
HttpAnswer send(NetSession& app, HttpRequest rq) {
  if (!app.xmlhttp) {
    HttpAnswer a;
    a.error = "HTTP-yhteytt\xe4 ei ole luotu";
    return a;
  }
  return app.xmlhttp->send(rq, app.pump(), app.stop_flag);
}
}  // namespace

std::string xmlhttp_progid(bool use_winhttp) {
  return use_winhttp ? "WinHttp.WinHttpRequest.5.1" : "MSXML2.XMLHTTP.6.0";
}

bool create_xmlhttp(NetSession& app, bool use_winhttp, const std::string& useragent) {
  app.statuskoodi.clear();
  const std::string progid = xmlhttp_progid(use_winhttp);
  // Downloads sent ahead run on the old transport's multi handle.
  cancel_downloads_ahead(app);
  app.xmlhttp = std::make_unique<HttpTransport>(progid, useragent);
  // The CA file and the number of reads in flight are taken from the deployment each time the
  // transport is created.
  app.xmlhttp->set_ca_file(path_to_os(app.deployment().ca_file));
  app.xmlhttp->set_reads_in_flight(app.deployment().reads_in_flight);
  // A transport that fails ok() still stays in app.xmlhttp; only false tells the caller.
  if (app.xmlhttp->ok()) return true;
  app.virhelogi(progid + " luominen ep\xe4onnistui!");
  return false;
}

std::string repair_c2_pairs(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  size_t i = 0;
  while (i < raw.size()) {
    // A 0xC2 byte is dropped and the next byte is re-encoded as a Windows-1252 character: C2 E4
    // becomes C3 A4, and C2 A0 stays C2 A0. A 0xC2 as the last byte is copied unchanged.
    if (static_cast<unsigned char>(raw[i]) == 0xC2 && i + 1 < raw.size()) {
      out += cp1252_to_utf8(raw.substr(i + 1, 1));
      i += 2;
    } else {
      out += raw[i++];
    }
  }
  return out;
}

std::string decode_marketplace_answer(std::string_view raw) {
  std::string bytes(raw);
  // The repair runs only when some 0xC2 byte is present.
  if (contains(bytes, "\xc2")) bytes = repair_c2_pairs(bytes);
  // The platform decoder gives nothing for bytes that are not UTF-8.
  if (is_valid_utf8(bytes)) {
    std::string decoded = utf8_to_cp1252(bytes);
    // An empty conversion result falls through to korjaaaakkoset, just as invalid UTF-8 does.
    if (!decoded.empty()) return decoded;
  }
  return korjaaaakkoset(bytes);
}

std::string decode_response_text(std::string_view body, std::string_view content_type) {
  // The charset is matched as a substring of the lower-cased type, and those bodies pass through
  // unchanged; a missing charset counts as UTF-8.
  std::string type = lower_cp1252(content_type);
  if (contains(type, "charset=iso-8859-1") || contains(type, "charset=windows-1252") ||
      contains(type, "charset=latin1"))
    return std::string(body);
  return utf8_to_cp1252(body);
}

namespace {
// xmlhttpget, its read ahead and its peek all build their request here, so the same arguments give
// the same request.
HttpRequest get_request(const std::string& url, const TextList& names, const TextList& values,
                        int timeout_ms) {
  HttpRequest rq;
  rq.method = "GET";
  rq.url = url;
  rq.names = names;
  rq.values = values;
  rq.timeout_ms = timeout_ms;
  return rq;
}
}  // namespace

bool xmlhttpget_ahead(NetSession& app, const std::string& url, const TextList& names,
                      const TextList& values, int timeout_ms) {
  // False when there is no transport.
  return app.xmlhttp &&
         app.xmlhttp->read_ahead(get_request(url, names, values, timeout_ms), app.stop_flag);
}

std::string xmlhttpget_peek(NetSession& app, const std::string& url, const TextList& names,
                            const TextList& values, int timeout_ms) {
  const std::string* body =
      app.xmlhttp ? app.xmlhttp->peek_ahead(get_request(url, names, values, timeout_ms)) : nullptr;
  // An empty body counts as an answer that is not yet in.
  if (!body || body->empty()) return {};
  return contains(lower_cp1252(url), "tuvora") ? decode_marketplace_answer(*body) : *body;
}

std::string xmlhttpget(NetSession& app, const std::string& url, const TextList& names,
                       const TextList& values, int timeout_ms) {
  HttpAnswer a = send(app, get_request(url, names, values, timeout_ms));
  // The maker check needs a non-empty base, because an empty part is contained in every address.
  const std::string& maker = app.deployment().maker_base;
  const bool is_maker = !maker.empty() && contains(url, maker);
  const bool is_market = contains(url, "tuvora");

  // Both endings give the empty text, but only a timeout is logged; a stop stays silent, and
  // statuskoodi is left as it was.
  if (a.end == HttpAnswer::End::TimedOut || a.end == HttpAnswer::End::Stopped) {
    if (!app.stop_flag) {
      if (is_maker) app.virhelogi("Uuden version tarkastus kesti liian kauan..");
      if (is_market) app.virhelogi(url + " vastaus kesti liian kauan..");
    }
    return {};
  }
  long status = a.status;
  if (a.end == HttpAnswer::End::NotSent) {
    app.virhelogi("Get: " + a.error);
    return {};
  }
  if (a.end == HttpAnswer::End::Failed) {
    // Failures the platform object reports as a status (no name, no connection) go the
    // status way, so the sign-in message can name them.
    status = wininet_status(a.curl_code);
    // A zero from wininet_status means the failure has no status form, so it is logged as an error
    // instead.
    if (status == 0) {
      app.virhelogi("Get: " + a.error);
      return {};
    }
  }
  // Status 0 with a body counts as success. A 404 sets statuskoodi to "404", and so does a 200
  // with an empty body ("200").
  if ((status == 200 || status == 0) && !a.body.empty()) {
    if (contains(lower_cp1252(url), "tuvora")) return decode_marketplace_answer(a.body);
    return a.body;
  }
  // Only this path sets statuskoodi; a later success leaves it set, and only create_xmlhttp clears
  // it.
  app.statuskoodi = std::to_string(status);
  if (is_maker) app.virhelogi("Uuden version tarkastus, statuskoodi: " + app.statuskoodi);
  if (is_market) app.virhelogi(url + " statuskoodi: " + app.statuskoodi);
  return {};
}

std::string http_send(NetSession& app, const std::string& method, const std::string& url,
                      const TextList& names, const TextList& values, int timeout_ms,
                      const std::string& body, bool follow_redirects) {
  HttpRequest rq;
  rq.method = method;
  rq.url = url;
  rq.names = names;
  rq.values = values;
  rq.timeout_ms = timeout_ms;
  rq.body = body;
  rq.follow_redirects = follow_redirects;
  HttpAnswer a = send(app, rq);
  // Any completed status returns its decoded body, a 500 included; 3xx is refused only when
  // redirects are not followed.
  switch (a.end) {
    case HttpAnswer::End::Complete:
      if (!follow_redirects && a.status >= 300 && a.status < 400) {
        app.virhelogi(method + ": " + url + " statuskoodi: " + std::to_string(a.status));
        return {};
      }
      return decode_response_text(a.body, a.content_type);
    case HttpAnswer::End::Failed:
    case HttpAnswer::End::NotSent:
      app.virhelogi(method + ": " + a.error);
      return {};
    // Stopped and timed-out sends end silently with the empty text.
    default:
      return {};
  }
}

std::string multipart_body(const TextList& field_names, const TextList& field_values,
                           const TextList& file_field_names, const TextList& file_paths) {
  // The same boundary must appear in the Content-Type header that UploadHttpPost sends.
  const std::string boundary = multipart_boundary;
  const std::string delimiter = "--" + boundary + "\r\n";
  std::string body;
  for (size_t i = 0; i < field_names.size(); ++i) {
    body += delimiter;
    body += "Content-Disposition: form-data; name=\"" + field_names[i] + "\"\r\n\r\n";
    // A field without a value at that position is sent empty.
    body += i < field_values.size() ? field_values[i] : std::string();
    body += "\r\n";
  }
  for (size_t i = 0; i < file_field_names.size(); ++i) {
    std::string path = i < file_paths.size() ? file_paths[i] : std::string();
    std::string bytes;
    // A missing or unreadable file clears the path, so its part has an empty filename and an empty
    // content.
    if (!path.empty() && (!file_exists(path) || !read_file(path, bytes))) path.clear();
    body += delimiter;
    body += "Content-Disposition: form-data; name=\"" + file_field_names[i] + "\"; filename=\"" +
            path + "\"\r\n";
    // Every file part that was read is labelled image/pjpeg, whatever its content.
    if (!path.empty())
      body += "Content-Type: image/pjpeg\r\n\r\n" + bytes + "\r\n";
    else
      body += "Content-Type: application/octet-stream\r\n\r\n\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return body;
}

std::string UploadHttpPost(NetSession& app, const std::string& url, const std::string& referer,
                           const TextList& field_names, const TextList& field_values,
                           const TextList& file_field_names, const TextList& file_paths) {
  // Header names and values pair by position; redirects are followed by default.
  return http_send(app, "POST", url, {"Referer", "Content-Type"},
                   {referer, std::string("multipart/form-data; boundary=") + multipart_boundary},
                   60000, multipart_body(field_names, field_values, file_field_names, file_paths));
}
