// What the core needs from the screen: messages, questions, file dialogs, clipboard, shell, status.
// The GUI implements it with Qt, the command line with the terminal, the tests with a script.
// Every operation may be called from any thread; an implementation hands it to its UI thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

// Message box styles, as the Windows flags they stand for.
namespace MessageStyle {
inline constexpr int Ok = 0x0;
inline constexpr int OkCancel = 0x1;
inline constexpr int AbortRetryIgnore = 0x2;
inline constexpr int YesNoCancel = 0x3;
inline constexpr int YesNo = 0x4;
inline constexpr int RetryCancel = 0x5;
inline constexpr int IconError = 0x10;
inline constexpr int IconQuestion = 0x20;
inline constexpr int IconWarning = 0x30;
inline constexpr int IconInformation = 0x40;
// The second button (否, for a yes/no question) is the default: Enter does not confirm.
inline constexpr int DefaultButton2 = 0x100;
inline constexpr int SystemModal = 0x1000;
// Not a Windows flag: the text marks words to show in bold with <b> and </b> and holds no other markup.
// A host that cannot show bold leaves the marks out; without this flag every text is shown as it is.
inline constexpr int BoldMarks = 0x10000;
inline constexpr int ButtonMask = 0xF;
inline constexpr int IconMask = 0xF0;
} // namespace MessageStyle

enum class MessageResult { Ok = 0, Cancel = 1, Abort = 2, Retry = 3, Ignore = 4, Yes = 5, No = 6 };

// The program's own notices, questions and refusals.
inline constexpr const char *kNoticeCaption = "lumora提醒您：";
// What a message box shows when no caption is given.
inline constexpr const char *kDefaultCaption = "信息：";
// A command on the selected rows (an export, a copy) with no row selected.
inline constexpr const char *kNoRowSelectedMessage = "最少选择一个记录才能操作！";

struct FileDialogRequest {
    std::string title;
    std::string filter;           // "description|pattern", e.g. "*.csv|*.csv"
    std::string defaultExtension; // e.g. ".csv"
    std::filesystem::path initialFolder;
    std::string initialName;
    // A dialog can only open in a folder that exists: this one is made first when missing (the backup
    // folder before the first backup), where a failure leaves the dialog in its default folder.
    bool makeInitialFolder = false;
};

// One value of a record: as the user typed it, and as it is stored now.
struct ValueComparison {
    std::string label;
    std::string mine;
    std::string stored;
};

// What the user keeps when a change of theirs meets a record someone else changed meanwhile.
enum class ConflictChoice { KeepMine, KeepStored, Review };

class Host {
public:
    virtual ~Host() = default;

    // An empty caption shows kDefaultCaption.
    virtual MessageResult message(const std::string &text, int style = MessageStyle::Ok,
                                  const std::string &caption = {}) = 0;
    virtual std::optional<std::filesystem::path> openFileDialog(const FileDialogRequest &request) = 0;
    virtual std::optional<std::filesystem::path> saveFileDialog(const FileDialogRequest &request) = 0;
    virtual void setClipboardText(const std::string &text) = 0;
    // Opens a URL or a document with the shell's "open" verb; false when nothing could open it.
    virtual bool openWithShell(const std::string &target) = 0;
    // Part 0 says what the list shows, part 1 gives counts and results.
    virtual void setStatusText(int part, const std::string &text) = 0;
    // Progress of long work; a total of 0 hides the progress display.
    virtual void setProgress(std::int64_t done, std::int64_t total) = 0;
    // Rebuilds the customer list from ListQueryState (the list's fill). The GUI queues it so fills
    // never interleave and runs it off the UI thread; a host without a list may do nothing.
    virtual void requestListFill() = 0;
    // Shows `text` and the values that differ, and lets the user keep either side or go back to the change.
    // This default asks with a message box: 是 keeps the user's values, 否 the stored ones, 取消 goes back.
    virtual ConflictChoice chooseOnConflict(const std::string &text, const std::vector<ValueComparison> &values);

    // A notice with the program's caption.
    void notice(const std::string &text) { message(text, MessageStyle::Ok, kNoticeCaption); }
    // A yes/no question with the program's caption; true when the user says yes.
    bool ask(const std::string &text)
    {
        return message(text, MessageStyle::YesNo | MessageStyle::IconQuestion, kNoticeCaption) == MessageResult::Yes;
    }
    // A yes/no question whose 是 changes or removes data: 否 is the default answer. `extraStyle` may add
    // MessageStyle::BoldMarks.
    bool confirmDestructive(const std::string &text, int extraStyle = 0)
    {
        return message(text,
                       MessageStyle::YesNo | MessageStyle::IconQuestion | MessageStyle::DefaultButton2 | extraStyle,
                       kNoticeCaption) == MessageResult::Yes;
    }
};

inline std::string effectiveCaption(const std::string &caption)
{
    return caption.empty() ? std::string(kDefaultCaption) : caption;
}

} // namespace kelvane
