#pragma once
// Extra pictures on picture hosts: reading the hosts' answers and building the HTML that
// goes into a description. A host answer never reaches a listing as it stands: addresses
// and names are taken out, checked, and the HTML is written here with escaped attributes.
#include <string>
#include <string_view>
#include <vector>

// "scheme://authority" of an http(s) address in lower case, empty for anything else.
std::string address_origin(std::string_view url);
// True for an http(s) address on the origin whose path holds only plain address characters.
bool address_on_origin(std::string_view url, std::string_view origin);
// A picture name a host may answer: [A-Za-z0-9._-] ending in ".jpg" (any case). With
// `folders`, also such names in folders below the script's own ("kuvat/o1.jpg"): segments
// joined by "/", none empty, "." or "..".
bool valid_picture_name(std::string_view name, bool folders = false);

// aijaa: the picture links of the answer as pieces, each on the host posted to (origin)
// or on the host name `host`; repeated links once.
std::vector<std::string> read_aijaa_answer(std::string_view answer, std::string_view origin,
                                           std::string_view host, bool new_window);
// imgur: the value of the member named exactly "hash", letters and digits; empty if none.
std::string read_imgur_hash(std::string_view answer);
std::string imgur_piece(const std::string& page_base, const std::string& image_base,
                        const std::string& hash, bool small);
// The branded host and the own server answer picture names ending in ".jpg"; the names in
// their order. `rejected` counts the parts that were not valid names; `folders` as for
// valid_picture_name.
std::vector<std::string> read_jpg_names(std::string_view answer, int* rejected = nullptr,
                                        bool folders = false);
std::string tuvorakuva_piece(const std::string& base, const std::string& name,
                             const std::string& display_name, bool small, bool new_window);
// base is the upload script's address up to and including its last "/".
std::string own_server_piece(const std::string& base, const std::string& name, bool new_window);

// Wraps each piece by the tag mode (0 "<P></P>", 1 "<BR>", 2 nothing) and, in mode 2,
// adds "<BR>" after every `break_every`-th piece (0 = never).
std::string join_pieces(const std::vector<std::string>& pieces, int tag_mode, int break_every);
