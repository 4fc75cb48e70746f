#include "common.h"
#include "vorkalo_version.h"

// The maker's site: the version answers. Tests put other answers, new executables and
// their signatures with put_file; those win over the defaults here.

namespace tuvora_sandbox {

void Server::maker_routes() {
  using httplib::Request;
  using httplib::Response;
  http_->Get(std::string(maker_path) + R"(Vorkaloversio\.(php|dat))",
             [this](const Request& req, Response& res) {
               std::lock_guard<std::mutex> lock(mutex_);
               auto f = files_.find(req.path);
               if (f != files_.end()) return res.set_content(f->second.first, f->second.second);
               res.set_content(VORKALO_VERSION "\r\n", "text/plain; charset=utf-8");
             });
}

}  // namespace tuvora_sandbox
