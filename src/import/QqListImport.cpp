#include "import/QqListImport.h"

#include "import/DeferredWriteRows.h"
#include "import/ImportCounts.h"
#include "import/ImportFile.h"
#include "import/QqList.h"
#include "import/RowWriter.h"
#include "import/RunImport.h"
#include "list/ListFill.h"
#include "state/AppState.h"
#include "state/Host.h"
#include "store/ImportLock.h"
#include "store/LinkedKeys.h"
#include "store/Statement.h"

#include <algorithm>
#include <vector>

namespace kelvane {

namespace {

// The pairs whose phone is masked: they match no customer and are skipped.
std::size_t maskedPhones(const QqList &list)
{
    std::size_t masked = 0;
    for (std::size_t i = 0; i < list.pairCount(); ++i)
        masked += !list.pair(i).qq.empty() && isMaskedValue(list.pair(i).phone) ? 1 : 0;
    return masked;
}

// Pairs are stored in the order of their phone numbers (pairs of one phone keep their order in the file),
// so that one phone's pairs follow each other: the state of its customers is read once, the pairs are
// decided in memory, and the customers are written once with the last QQ number. Pairs of different
// phones touch different customers, so the counts and the stored numbers are those of the file's order.
class QqRows : public DeferredWriteRows {
public:
    QqRows(CustomerDatabase &db, Host &host, const QqList &list)
        : DeferredWriteRows(host, kQqStatusPart, kQqSubject), db_(db), host_(host), list_(list),
          order_(phoneOrder(list)), masked_(maskedPhones(list)), findQq_(db, "SELECT qq FROM main_vexa WHERE tel=?"),
          setQq_(db, "UPDATE main_vexa SET qq=?2 WHERE tel=?1 AND (qq IS NULL OR qq<>?2)")
    {
    }

    std::size_t rowCount() const override { return order_.size(); }

    // The last pair's count is shown once the connection is free again, with the masked phones skipped.
    void afterStoring(ImportOutcome &) override
    {
        showRunning();
        if (masked_ > 0)
            host_.setStatusText(kQqStatusPart, finalTexts().front());
    }
    std::vector<std::string> finalTexts() const override
    {
        return {FormatImportResult(kQqSubject, counts_, false) + maskedPhonesText(masked_)};
    }

    RowWrite storeRow(std::size_t row) override
    {
        const RowWrite written = storePair(list_.pair(order_[row]));
        showRunning();
        return written;
    }

private:
    // The customers of one phone number as the pairs decided so far leave them.
    struct PendingPhone {
        bool known = false;
        std::string phone;
        bool anyCustomer = false;
        bool sameQq = false; // every customer has `qq` (none has it empty or missing)
        std::string qq;
        std::int32_t pairsStored = 0;
    };

    static std::vector<std::size_t> phoneOrder(const QqList &list)
    {
        std::vector<std::string> phones(list.pairCount());
        for (std::size_t i = 0; i < phones.size(); ++i)
            phones[i] = list.pair(i).phone;
        std::vector<std::size_t> order(phones.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return phones[a] < phones[b]; });
        return order;
    }

    // Reads the QQ numbers of the phone's customers; false when the database could not answer.
    bool readPhone(const std::string &phone)
    {
        pending_ = {};
        pending_.known = true;
        pending_.phone = phone;
        if (!findQq_.bind({phone}))
            return false;
        Statement::Step step;
        while ((step = findQq_.step()) == Statement::Step::Row) {
            const bool hasQq = !findQq_.isNull(0);
            const std::string qq = findQq_.text(0);
            if (!pending_.anyCustomer) {
                pending_.anyCustomer = true;
                pending_.sameQq = hasQq;
                pending_.qq = qq;
            } else if (!hasQq || qq != pending_.qq) {
                pending_.sameQq = false;
            }
        }
        findQq_.reset();
        if (step == Statement::Step::Error)
            pending_ = {};
        return step == Statement::Step::Done;
    }

    // Gives the phone's customers the QQ number its last pair set. When the write fails, the pairs counted
    // as stored for it are counted as failed.
    RowWrite writeDeferred() override
    {
        if (pending_.pairsStored == 0)
            return RowWrite::Done;
        const RowWrite written = writeAlone(db_, [&] { return setQq_.run({pending_.phone, pending_.qq}); });
        if (written == RowWrite::Done)
            return written;
        counts_.stored -= pending_.pairsStored;
        counts_.failed += pending_.pairsStored;
        pending_.pairsStored = 0;
        return written;
    }

    RowWrite storePair(const QqPair &pair)
    {
        // An empty phone would otherwise reach every customer stored without one; a masked one
        // ("138****1234") the customers whose phones were masked alike, whoever they are.
        if (pair.phone.empty() || pair.qq.empty() || isMaskedValue(pair.phone)) {
            ++counts_.third;
            return RowWrite::Done;
        }
        RowWrite previous = RowWrite::Done;
        if (!pending_.known || pending_.phone != pair.phone) {
            previous = writeDeferred();
            if (previous == RowWrite::DatabaseFailed) {
                pending_ = {};
                ++counts_.failed;
                return previous;
            }
            if (!readPhone(pair.phone)) {
                ++counts_.failed;
                return failureOf(db_);
            }
        }
        decide(pair.qq);
        return previous;
    }

    // A pair is stored when a customer with the phone does not have its QQ number yet; afterwards they all
    // have it.
    void decide(const std::string &qq)
    {
        if (!pending_.anyCustomer || (pending_.sameQq && pending_.qq == qq)) {
            ++counts_.third;
            return;
        }
        pending_.sameQq = true;
        pending_.qq = qq;
        ++pending_.pairsStored;
        ++counts_.stored;
    }

    void dropDeferred() override { pending_ = {}; }

    CustomerDatabase &db_;
    Host &host_;
    const QqList &list_;
    std::vector<std::size_t> order_;
    std::size_t masked_;
    Statement findQq_;
    Statement setQq_;
    PendingPhone pending_;
};

} // namespace

std::string maskedPhonesText(std::size_t lines)
{
    if (lines == 0)
        return {};
    return "其中" + std::to_string(lines) + "行的手机号带*号，对应不到客户，已跳过。";
}

ImportOutcome importQqList(AppState &state, Host &host, const std::filesystem::path &file, const BatchLimits &limits)
{
    // A seller's own list: Notepad saves it as UTF-8 or "Unicode" (UTF-16) as readily as in GBK.
    ImportText text = readAnyTextAsUtf8(file, ImportKind::QqList);
    if (text.fault != ReadFault::None) {
        host.notice(unreadFileMessage(ImportKind::QqList, text.fault));
        return {ImportOutcome::Result::Refused, {}, false};
    }
    tellReplacedCharacters(host, text);
    const QqList list(std::move(text.utf8));
    text = {};
    return storeImport(state, host, ImportKind::QqList, file, limits,
                       [&] { return std::make_unique<QqRows>(state.database, host, list); });
}

} // namespace kelvane
