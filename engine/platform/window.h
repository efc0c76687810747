// The main window and its message handling.
#pragma once

// Posts the close request to the main window. Its close handling stops the
// engine, destroys the window and clears the running flag.
void WindowPostClose();
