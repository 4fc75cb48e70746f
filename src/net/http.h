#pragma once
// The three request operations every window uses. They never fail to their caller: every
// failure gives the empty text (and for some a line in the error log).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NetSession;
class HttpTransport;

using TextList = std::vector<std::string>;

// Creates the one request object (done when the listing editor window is created).
// statuskoodi is cleared; a failure is logged and gives false (the caller tells the user;
// the program goes on).
bool create_xmlhttp(NetSession& app, bool use_winhttp, const std::string& useragent);
std::string xmlhttp_progid(bool use_winhttp);

// GET; the body of a 200 (or 0) answer, decoded for marketplace addresses.
std::string xmlhttpget(NetSession& app, const std::string& url, const TextList& names,
                       const TextList& values, int timeout_ms);
// Sends the GET that a later xmlhttpget with the same arguments will read, so that several
// are on their way at once; the answer is used only when that xmlhttpget asks for it.
// False when it was not sent (all places taken, a stop, reads one at a time).
bool xmlhttpget_ahead(NetSession& app, const std::string& url, const TextList& names,
                      const TextList& values, int timeout_ms);
// The answer of such a GET sent ahead, when it is in (200), decoded as xmlhttpget would;
// else the empty text. The answer stays for the xmlhttpget that takes it.
std::string xmlhttpget_peek(NetSession& app, const std::string& url, const TextList& names,
                            const TextList& values, int timeout_ms);
// A request with a body; the answer text of any status. Posts that carry a password,
// and the create and publish steps, follow no redirect: a redirect then counts as no
// answer (the empty text).
std::string http_send(NetSession& app, const std::string& method, const std::string& url,
                      const TextList& names, const TextList& values, int timeout_ms,
                      const std::string& body, bool follow_redirects = true);
// multipart/form-data POST through http_send (60 s).
std::string UploadHttpPost(NetSession& app, const std::string& url, const std::string& referer,
                           const TextList& field_names, const TextList& field_values,
                           const TextList& file_field_names, const TextList& file_paths);

inline constexpr const char* multipart_boundary = "---------------------------7d84e31803b4";
// The body UploadHttpPost sends. A file path that names no file counts as empty.
std::string multipart_body(const TextList& field_names, const TextList& field_values,
                           const TextList& file_field_names, const TextList& file_paths);

// Answer decoding. Marketplace answers (the lower-cased address contains "tuvora") are
// UTF-8: C2 pairs are repaired first, and bytes that are not UTF-8 get the letter repair.
std::string repair_c2_pairs(std::string_view raw);
std::string decode_marketplace_answer(std::string_view raw);
// responseText of http_send: the body decoded by the charset of its Content-Type
// (UTF-8 unless it names ISO-8859-1 or Windows-1252), as Windows-1252.
std::string decode_response_text(std::string_view body, std::string_view content_type);
