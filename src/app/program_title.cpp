/*
 * Formats name and version into one title, with two decimals: 1.5 would read "1.50".
 */
#include "app/program_title.h"

#include <cstdio>

namespace {

const char kTitleFormat[] = "%s %.02lf";
const char kProgramName[] = "Corvane";
const double kVersion = 1.42;

}  // namespace

std::string ProgramTitle() {
    char title[64];
    std::snprintf(title, sizeof title, kTitleFormat, kProgramName, kVersion);
    return title;
}
