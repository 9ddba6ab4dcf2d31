#pragma once
// The sample installation's contact settings for the catalogue's Info window: "info.ini" (heading,
// three office addresses, the spare-parts e-mail address, the logo's file name) and the logo
// picture "info_logo.bmp" that it names. The manufacturer and its addresses are made up.
#include <string>

namespace demo {

// Writes both files into `folder` (with or without a trailing separator), overwriting them.
// Throws std::runtime_error when a file cannot be written.
void writeContactSettings(const std::string& folder);

} // namespace demo
