// Identifiers of the key windows (key lists, user ID dialogs, groups).
#pragma once
