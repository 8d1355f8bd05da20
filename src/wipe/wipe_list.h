// The list of files handed to the wipe worker: every path followed by "|".
#pragma once

#include <string>
#include <vector>

// Moves the first path of the list into current. false (both unchanged) when the list holds no "|".
bool TakeNextPath(std::string& rest, std::string& current);
// Joins paths into the list form.
std::string MakeWipeList(const std::vector<std::string>& paths);

// The worker's closing message for the files it wiped and deleted.
std::string WipeSummaryText(int count);

// The question asked once before any of the chosen files is overwritten; a single file is named.
std::string WipeConfirmText(const std::vector<std::string>& paths);
