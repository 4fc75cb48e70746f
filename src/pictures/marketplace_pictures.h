#pragma once
// Listing pictures on the marketplace: the upload of a picture to a listing through the
// API, downloads of a listing's pictures by address, the missing pictures of the queue,
// and the full-size address of a picture found on a website page.
#include <string>

class App;

// The multipart boundary of the picture upload and the body around one JPEG file.
inline constexpr const char* picture_boundary = "---------------------------123456789";
std::string picture_upload_body(const std::string& jpeg_bytes);
// How long the upload waits for its answer; the stop button does not end this wait.
inline constexpr int picture_upload_timeout_ms = 30000;

// Posts the file to the address (the API's "items/<number>/images") with the API token.
// The answer text of any status; empty without a token, when the file cannot be read, on
// a failure and after the time-out (both logged).
std::string UploadFile2(App& app, const std::string& address, const std::string& file);
// UploadFile2 with another wait (tests).
std::string upload_picture(App& app, const std::string& address, const std::string& file,
                           int timeout_ms);
// The same with the picture's bytes already read.
std::string upload_picture_bytes(App& app, const std::string& address,
                                 const std::string& jpeg_bytes, int timeout_ms);

// "vki<number>_<address key>.jpg" in the pictures folder (the temporary folder when it is
// missing): the name follows the picture, not the slot it happens to be in, so a file found
// under it is always this address's picture. Empty when the number is not all digits (such
// a cell must not name a path) or the address is empty.
std::string listing_picture_file(const App& app, const std::string& item_number,
                                 const std::string& address);

// Downloads a listing's picture into listing_picture_file unless that file exists already;
// an empty address gives true without a download. `file` gets the file name. https stays
// https, also through redirects. A failure writes three error-log lines and gives false.
bool fetch_listing_picture(App& app, const std::string& item_number, const std::string& address,
                           std::string& file);

// Sends ahead the download a later fetch_listing_picture of the same picture takes.
void fetch_listing_picture_ahead(App& app, const std::string& item_number,
                                 const std::string& address);
// fetch_listing_picture, then the file into the editor's picture slot n (shown when slot n
// is shown or none is).
bool kuvanhaku(App& app, const std::string& item_number, const std::string& address, int n);

// Fetches the pictures that the queue rows marked for publishing have only as addresses,
// with the main window's progress panel and a summary.
void download_missing_pictures(App& app);

// The full-size picture address on the website for a piece of a page holding a picture
// address ".../kohteet/A/B...": www_base + "kohteet/A/B". Empty without "/kohteet/".
std::string palautakokourl(App& app, const std::string& text);
std::string palautakokourl(const std::string& www_base, const std::string& text);
