/*
 * Supplies the message-box form of the conflict question, listing just the values that differ.
 */
#include "state/Host.h"

namespace kelvane {

ConflictChoice Host::chooseOnConflict(const std::string &text, const std::vector<ValueComparison> &values)
{
    std::string question = text + "\r\n";
    for (const ValueComparison &value : values) {
        if (value.mine != value.stored)
            question += "\r\n" + value.label + "：您的「" + value.mine + "」，现在的「" + value.stored + "」";
    }
    question += "\r\n\r\n保存您的修改吗？（是：保存您的修改；否：保留现在的资料；取消：返回修改）";
    switch (message(question, MessageStyle::YesNoCancel | MessageStyle::IconWarning, kNoticeCaption)) {
    case MessageResult::Yes:
        return ConflictChoice::KeepMine;
    case MessageResult::No:
        return ConflictChoice::KeepStored;
    // Cancel and every result other than 是 or 否 lead back to the change, so neither side is kept
    // without an explicit answer.
    default:
        return ConflictChoice::Review;
    }
}

} // namespace kelvane
