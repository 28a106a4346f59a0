#pragma once
// The platform's URL opener: hands a web address to the desktop's handler.
#include <string>

namespace ok {

// Starts `xdg-open` with the address as its one argument (never through a shell) and returns whether
// it started. Only http and https addresses are handed over; anything else returns false. It does not
// wait for the handler, so a frame never stalls; a handler that cannot open the address fails silently.
bool openUrl(const std::string& url);

} // namespace ok
