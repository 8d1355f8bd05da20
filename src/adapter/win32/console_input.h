// What PGP's dialogues read from the console (or from a redirected standard input).
#pragma once

#include <string>

// PGP's yes/no question: only "y" is yes; the end of the input is no.
bool AskYes(const std::string& question);
// One line after the prompt, without its line end; false at the end of the input.
bool ReadLine(const char* prompt, std::string& text);
// The same, typed without echo (pass phrases).
bool ReadHidden(const char* prompt, std::string& text);
// A pass phrase to unlock a key: PGPPASS when it is set, else typed without echo.
bool ReadPassPhrase(std::string& pass);
