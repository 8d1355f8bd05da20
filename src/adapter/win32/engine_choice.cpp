#include "adapter/win32/engine_choice.h"

std::unique_ptr<MessageEngine> ChooseEngine(AdapterSession&& session) {
    return MakeGnupgSide(std::move(session));
}
