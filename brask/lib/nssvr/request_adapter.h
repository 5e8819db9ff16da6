#pragma once
// The layer between the command executors and the host: turns requests into
// host callback calls and answers some itself. Requests the host cannot
// handle are answered as not handled, never as done.
#include "bclib/brask_api.h"
#include "brask.h"
#include "nssvr/stream_server.h"

namespace brask {

// The server callback of the server BRASK_init starts.
BRASK_API int RequestAdapter(STREAM_REQUEST* request);
// The host callback the adapter calls (null: every host decision refuses).
BRASK_API void SetHostCallback(BRASK_CALLBACK callback);

// Options for the next BRASK_init (tests bind the server to loopback).
BRASK_API void SetServerOptions(const STREAM_SERVER_OPTIONS& options);
// The server BRASK_init started, or null.
BRASK_API STREAM_SERVER* CurrentServer();

}  // namespace brask
