#pragma once
#include <string>

namespace tuvora_sandbox {
// A decodable JPEG; n picks one of five colours.
std::string sandbox_jpeg(int n);
}  // namespace tuvora_sandbox
