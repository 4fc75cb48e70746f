#include "net/session.h"

#include "net/transport.h"

// Here, where the request object is a complete type.
NetSession::NetSession() = default;
NetSession::~NetSession() = default;
