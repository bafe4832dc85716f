// "开" while an import stores rows, "关" after it, empty before the first import.
// The toolbar reads it on the UI thread while an import thread writes it, hence the atomic.
#pragma once

#include <atomic>
#include <string>

namespace kelvane {

class Host;

inline constexpr const char *kImportBusyMessage = "正在导入中，请耐心等待！";

class ImportRunningState {
public:
    std::string text() const;
    bool isRunning() const { return state_.load() == State::On; }

    // Marks an import as running unless one already is; false when another import holds it.
    bool tryStart();
    void finish();

    // Holds the state from construction to destruction when it could be taken.
    class Hold {
    public:
        explicit Hold(ImportRunningState &state) : state_(state), held_(state.tryStart()) {}
        ~Hold() { release(); }
        // Ends the hold early: once the last record is stored the toolbar answers again, before the
        // result texts show.
        void release()
        {
            if (held_)
                state_.finish();
            held_ = false;
        }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        // True while this hold keeps the state (until release or destruction).
        bool held() const { return held_; }

    private:
        ImportRunningState &state_;
        bool held_;
    };

private:
    enum class State { Unset, On, Off };
    std::atomic<State> state_{State::Unset};
};

// The one refusal of work while an import runs: when an import holds the state, shows
// "正在导入中，请耐心等待！" and gives true.
bool refuseWhileImporting(const ImportRunningState &importRunning, Host &host);

// The same for work that takes the state itself: true, after the message, when the hold could not be
// taken because another import holds it.
bool refuseWhileImporting(const ImportRunningState::Hold &hold, Host &host);

} // namespace kelvane
