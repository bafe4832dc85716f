/*
 * Keeps one import running at a time through a single atomic state, and turns other work away with
 * a notice meanwhile.
 */
#include "state/ImportRunningState.h"

#include "state/Host.h"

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
        // The weak exchange may fail without cause; it then reloads current, and the loop retries
        // unless that shows On.
        if (state_.compare_exchange_weak(current, State::On))
            return true;
    }
    return false;
}

void ImportRunningState::finish()
{
    state_.store(State::Off);
}

namespace {

bool refuse(bool busy, Host &host)
{
    if (busy)
        host.notice(kImportBusyMessage);
    return busy;
}

} // namespace

bool refuseWhileImporting(const ImportRunningState &importRunning, Host &host)
{
    return refuse(importRunning.isRunning(), host);
}

bool refuseWhileImporting(const ImportRunningState::Hold &hold, Host &host)
{
    // Asks the hold, since the shared state also reads On when the caller itself has it.
    return refuse(!hold.held(), host);
}

} // namespace kelvane
