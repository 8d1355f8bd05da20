// Texts put into multi-line edit controls, which break lines only at CR LF.
#pragma once

#include <string>

// Every line break as CR LF: a lone LF or a lone CR becomes CR LF, CR LF stays.
std::string WithCrLf(const std::string& text);
