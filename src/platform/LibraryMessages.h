#pragma once

#include <cstdio>

// Qt's and the libraries' own notes ("libpng error: Read Error", Qt's warnings, a driver's
// English text) are not for the user: failures reach the user as one Portuguese sentence of
// ours, with a library's text only as its detail. These route every such note through one
// handler, which drops them unless ZV_DEBUG is set in the environment.
namespace libraryMessages
{

// Installs the one Qt message handler and keeps lines that libraries write straight to
// standard error (libpng does) away from it. Call once, first thing in main().
void install();

// Where our own lines for standard error go once install() has run (standard error itself
// before, or when ZV_DEBUG is set).
std::FILE *ownErrorStream();
int ownErrorDescriptor();

} // namespace libraryMessages
