#pragma once
// Closes one accepted connection of this process without writing to it: the peer sees the
// connection end with no answer at all, as when a network drops after the server's work.

namespace tuvora_sandbox {

// The connection between the local port and the peer's port on loopback; false when no
// such socket is open in this process.
bool drop_connection(int local_port, int remote_port);

}  // namespace tuvora_sandbox
