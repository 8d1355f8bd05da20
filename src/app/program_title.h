// The program's name and version as its main window shows them ("Corvane 1.42").
#pragma once

#include <string>

std::string ProgramTitle();
