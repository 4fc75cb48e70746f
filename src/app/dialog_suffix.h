#pragma once
// The extension a save dialog gives a typed name.
#include <string>

#include "app/services.h"

// The name a save dialog gives back for a typed name without an extension: the extension of
// the chosen filter entry ("*.xls"), else the request's default one. Other names stay.
std::string with_dialog_suffix(const std::string& name, const FileDialogRequest& request,
                               int filter_index);
