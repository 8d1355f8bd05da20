// Failures of the key windows go through the main window's error reporter when there is one.
#pragma once

#include <string>

void ReportKeyError(int code, const std::string& detail = std::string());
