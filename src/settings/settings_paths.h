// Where the settings live in the current user's registry hive.
#pragma once

// The settings key (also holds "Groups"); its two parents exist only for it.
constexpr const char kSettingsKeyPath[] = "Software\\Quellmark\\Corvane\\corvane.exe";
constexpr const char kProductKeyPath[] = "Software\\Quellmark\\Corvane";
constexpr const char kMakerKeyPath[] = "Software\\Quellmark";

// Start with Windows.
constexpr const char kRunKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char kRunValueName[] = "Corvane";
