// TCP client for the score server.
#pragma once

// Starts the socket layer; always ready on Linux.
bool NetStart();
// Closes every open connection, then stops the socket layer if it started.
void NetStop();
