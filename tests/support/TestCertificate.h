#pragma once

#include "support/LoopbackHttpServer.h"

namespace vx::test {

// A self-signed certificate and its RSA key for a loopback https server, made
// at run time with the openssl tool: valid for two days, for 127.0.0.1 and
// localhost (subject alternative names), so one server answers under two
// host names. Empty (null certificate) when openssl failed.
LoopbackHttpServer::TlsIdentity makeLoopbackTlsIdentity();

} // namespace vx::test
