// Which page of the help file F1 opens in each of Corvane's windows.
#pragma once

// The help file's topic name for a window's help number (its template number, or an IDH_
// number); null for the main window and anything unknown: the help opens at its contents.
const char* HelpTopicFor(unsigned helpId);
