#pragma once
// A "redirect.ini" in the start folder may move the process to another working folder.
void applyRedirect();
