#pragma once
// A "redirect.ini" in the start folder may move the process to another working folder.
#include <string>

void applyRedirect();

// The folder the start folder's "redirect.ini" moves the process to; empty when there is no
// redirect or its folder does not exist (applyRedirect then stays where it is). Read before the
// move, this is where the install's own files lie.
std::wstring redirectTarget();
