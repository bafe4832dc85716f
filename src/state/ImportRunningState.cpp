#include "state/ImportRunningState.h"

namespace kelvane {

std::string ImportRunningState::text() const
{
    switch (state_.load()) {
    case State::On:
        return "开";
    case State::Off:
        return "关";
    default:
        return {};
    }
}

bool ImportRunningState::tryStart()
{
    State current = state_.load();
    while (current != State::On) {
        if (state_.compare_exchange_weak(current, State::On))
            return true;
    }
    return false;
}

void ImportRunningState::finish()
{
    state_.store(State::Off);
}

} // namespace kelvane
