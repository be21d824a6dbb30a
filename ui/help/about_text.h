// The About box's text: the version line, the rights and web-site lines, the thanks,
// and one line for each library this build links, with the version it has as the
// program runs.
#pragma once

#include <string>
#include <vector>

// The lines in their order.
std::vector<std::string> AboutLines();
// The lines joined by line feeds (a text box here breaks lines at "\n"), with no line
// break after the last.
std::string AboutText();
