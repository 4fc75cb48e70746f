#pragma once
// Closes one accepted connection of this process without writing to it: the peer sees the
// connection end with no answer at all, as when a network drops after the server's work.

namespace tuvora_sandbox {

// The connection between the local port and the peer's port on loopback; false when no
// such socket is open in this process.
bool drop_connection(int local_port, int remote_port);

// Ends that connection after an answer was written, as a server does when it answered
// without reading the request's body: no more writes, then what the peer still sends is
// read and thrown away until it closes (at most a second), so that the close is not a
// reset that could destroy the answer at the peer.
bool close_gracefully(int local_port, int remote_port);

}  // namespace tuvora_sandbox
