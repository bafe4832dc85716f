/*
 * Sorts buyers into segments by their last trade, number of orders and spend against the average.
 * classifyBuyers reads the totals and works out the average, inSegment tests one buyer against it,
 * and segmentCustomers and countSegments use both results for a list of ids or a report.
 * segmentCondition puts the same test into SQL, so a changed limit must be changed there as well
 * as in classifyBuyers and inSegment.
 */
#include "list/CustomerSegments.h"

#include "store/CustomerDatabase.h"
#include "store/Statement.h"
#include "text/AmountText.h"

#include <algorithm>
#include <cstdio>

namespace kelvane {

const Segment *findSegment(std::string_view name)
{
    for (const Segment &segment : kSegments) {
        if (name == segment.name)
            return &segment;
    }
    return nullptr;
}

std::string segmentCondition(const Segment &segment, const std::string &sinceDay, double averageSpend,
                             SqlParams &values)
{
    // Both values are added for every segment, the day first, because each form of the condition
    // below has exactly one "?" for each, in this order. Values already in the list stay in front.
    values.insert(values.end(), {SqlValue(sinceDay), SqlValue(averageSpend)});
    // In SQL a comparison with NULL is not true, so the negative forms name NULL themselves.
    // Without that, a buyer with no trade time or no spend would match no segment at all.
    return std::string(segment.recent ? "last_trade >= ?" : "(last_trade IS NULL OR last_trade < ?)") +
           (segment.frequent ? " AND orders >= 2" : " AND orders < 2") +
           (segment.valuable ? " AND spend >= ?" : " AND (spend IS NULL OR spend < ?)");
}

bool classifyBuyers(CustomerDatabase &db, const std::string &sinceDay, ClassifiedBuyers &classified)
{
    classified = {};
    // In account order on either database, so that the average adds the same numbers in the same order.
    Statement buyers(db, "SELECT customer, spend, CASE WHEN last_trade >= ? THEN 1 ELSE 0 END, orders FROM "
                         "kelvane_totals WHERE customer IS NOT NULL ORDER BY ww");
    if (!buyers.ok() || !buyers.bind({sinceDay}))
        return false;
    double sum = 0;
    std::int64_t counted = 0;
    Statement::Step step = buyers.step();
    for (; step == Statement::Step::Row; step = buyers.step()) {
        ClassifiedBuyer &buyer = classified.buyers.emplace_back();
        buyer.customer = buyers.integer(0);
        buyer.hasSpend = !buyers.isNull(1);
        buyer.spend = buyer.hasSpend ? buyers.real(1) : 0.0;
        // The CASE gives 0 for a NULL last_trade as well, so a buyer without a trade time is not
        // recent.
        buyer.recent = buyers.integer(2) != 0;
        buyer.frequent = buyers.integer(3) >= 2;
        // A buyer without a spend stays in the list but out of the average: spends of 100, 50 and
        // NULL give 150 / 2 = 75, not 50.
        if (buyer.hasSpend) {
            sum += buyer.spend;
            ++counted;
        }
    }
    if (step != Statement::Step::Done)
        return false;
    classified.averageSpend = counted > 0 ? sum / static_cast<double>(counted) : 0.0;
    return true;
}

bool inSegment(const ClassifiedBuyer &buyer, const Segment &segment, double averageSpend)
{
    // A spend equal to the average is valuable. The test of hasSpend comes first because a missing
    // spend is held as 0, which would otherwise pass when the average is 0.
    const bool valuable = buyer.hasSpend && buyer.spend >= averageSpend;
    return buyer.recent == segment.recent && buyer.frequent == segment.frequent && valuable == segment.valuable;
}

std::vector<std::int64_t> segmentCustomers(const ClassifiedBuyers &classified, const Segment &segment)
{
    // Pointers into `classified.buyers` are sorted instead of copies of the buyers; they hold
    // because that vector is not changed here.
    std::vector<const ClassifiedBuyer *> members;
    for (const ClassifiedBuyer &buyer : classified.buyers) {
        if (inSegment(buyer, segment, classified.averageSpend))
            members.push_back(&buyer);
    }
    // A spend that is no number goes last, as the database sorts it.
    std::sort(members.begin(), members.end(), [](const ClassifiedBuyer *a, const ClassifiedBuyer *b) {
        if (a->hasSpend != b->hasSpend)
            return a->hasSpend;
        if (a->hasSpend && a->spend != b->spend)
            return a->spend > b->spend;
        // The higher id first, which also settles the order among buyers without a spend.
        return a->customer > b->customer;
    });
    std::vector<std::int64_t> ids;
    ids.reserve(members.size());
    for (const ClassifiedBuyer *buyer : members)
        ids.push_back(buyer->customer);
    return ids;
}

std::optional<SegmentReport> countSegments(CustomerDatabase &db, const std::string &sinceDay)
{
    // Held until the function returns, so that the buyers and the count of all customers are read
    // within one transaction.
    const ReadTransaction reading(db);
    ClassifiedBuyers classified;
    if (!classifyBuyers(db, sinceDay, classified))
        return std::nullopt;
    Statement all(db, "SELECT count(*) FROM main_vexa");
    if (all.step() != Statement::Step::Row)
        return std::nullopt;
    SegmentReport report;
    report.allCustomers = all.integer(0);
    report.averageSpend = classified.averageSpend;
    // The lines are made before counting, so that line i belongs to kSegments[i] and a segment
    // without buyers is still reported with 0.
    for (const Segment &segment : kSegments)
        report.lines.push_back({segment.name, 0, 0.0});
    for (const ClassifiedBuyer &buyer : classified.buyers) {
        for (std::size_t i = 0; i < kSegments.size(); ++i) {
            // The eight segments are the eight combinations of three yes-or-no answers, so each
            // buyer matches exactly one and the search can stop there.
            if (inSegment(buyer, kSegments[i], classified.averageSpend)) {
                ++report.lines[i].customers;
                report.lines[i].spend += buyer.spend;
                break;
            }
        }
    }
    const auto buyers = static_cast<std::int64_t>(classified.buyers.size());
    // With 1200 customers and 900 buyers this gives 300. Should the totals name more buyers than
    // there are customers, it gives 0 instead of a negative count.
    report.lines.push_back({kNoOrdersGroup, std::max<std::int64_t>(report.allCustomers - buyers, 0), 0.0});
    return report;
}

std::string segmentReportCaption(const std::string &asOf, const std::string &sinceDay, const SegmentReport &report)
{
    // An average is read as money, to the fen: its thirteen digits ("1585.84730696") told the seller nothing.
    char average[64];
    std::snprintf(average, sizeof average, "%.2f", report.averageSpend);
    return "截至 " + asOf + "（最近下单在 " + sinceDay + " 及以后为近期），共 " + std::to_string(report.allCustomers) +
           " 个客户，有订单的客户平均消费 " + average + " 元";
}

std::string customerShareText(std::int64_t customers, std::int64_t allCustomers)
{
    // 150 of 1200 customers give 12.5, shown as "12.50%". The test keeps an empty database from
    // dividing by zero.
    const double share =
        allCustomers > 0 ? 100.0 * static_cast<double>(customers) / static_cast<double>(allCustomers) : 0.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", share);
    return text;
}

} // namespace kelvane
