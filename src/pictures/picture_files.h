#pragma once
// Preparing picture files for listings and picture hosts: decoded, fitted, given the logo
// text, encoded as JPEG quality 90 and written under a random name.
#include <string>

#include "pictures/bitmap.h"
#include "pictures/resample.h"
#include "util/controls.h"

class App;
class Random;
struct LogoPage;

// prefix + two random numbers 0..29999 + extension; drawn again while such a file exists.
std::string rndfilename(Random& random, const std::string& prefix, const std::string& extension);

// Where listing pictures go: the data folder's "ilmoitustenkuvat" when it exists, else the
// temporary folder. Ends with a separator.
std::string listing_picture_folder(const App& app);

// The size limit of pienennakuva2 for an `upload_mode`; modes 3, 6 and 7 take the
// extra-picture maximum from the settings fields `Edit4` x `Edit5`.
PictureSize upload_limit(int upload_mode, const Edit& Edit4, const Edit& Edit5);

// A scanned picture (memory transfer) as a listing picture: rule A within 1200 x 900.
// Returns the JPEG's name, empty when it could not be written.
std::string pienennabitmap(App& app, Bitmap& bitmap, LogoPage& logo);

// A picture file for a picture host: rule A within the limit of `upload_mode`, written to
// the temporary folder. Empty when the file is missing or not a picture.
std::string pienennakuva2(App& app, const std::string& file, int upload_mode, const Edit& Edit4,
                          const Edit& Edit5, LogoPage& logo);

// A dropped picture file as a listing picture: rule B. Empty when it is not a picture.
std::string raahauskuva(App& app, const std::string& file, LogoPage& logo);

// A picture from outside the pictures folder as a listing picture of its own: shrunk to
// the listing picture size when larger and encoded anew, so that none of the file's other
// data (camera, location, comments) goes along. Written into the pictures folder; empty
// when the file is not a picture or the copy cannot be written. No message is shown.
std::string copy_into_pictures_folder(App& app, const std::string& file);

// lataakuva: finds a stored picture name and loads it for the 400 x 300 preview.
struct PreviewPicture {
  Bitmap bitmap;       // scaled by rule C
  PreviewPlace place;  // left and top in the preview area, from 1
};
// The file found and loaded, or empty (the preview is then left as it was).
std::string lataakuva(const App& app, const std::string& name, PreviewPicture& preview);
