// Pictures of closed listings into the pictures folder.
#include "app/app.h"
#include "listings/tform5.h"

bool TForm5::download_picture(const std::string&, const std::string&, int) { return false; }
