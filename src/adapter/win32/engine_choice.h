// Which side of the engine seam carries out a command: the one whose keys it involves.
#pragma once

#include <memory>

#include "adapter/win32/message_engine.h"

std::unique_ptr<MessageEngine> ChooseEngine(AdapterSession&& session);
