// The eight RFM segments of the buyers (the customers with at least one order), as of a day:
// - recent (R high): the last trade on or after the day R days before it (see ValueDays::recent); a buyer
//   without any trade time is not recent;
// - frequent (F high): two orders or more;
// - valuable (M high): a spend (消费总额) of at least the average spend of all buyers.
// The customers without an order are a ninth group of their own.
#pragma once

#include "store/backend/SqlValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class CustomerDatabase;

struct Segment {
    const char *name;
    bool recent, frequent, valuable;
};

// In the order every report lists them.
inline constexpr std::array<Segment, 8> kSegments = {{
    {"重要价值客户", true, true, true},
    {"重要发展客户", true, false, true},
    {"重要保持客户", false, true, true},
    {"重要挽留客户", false, false, true},
    {"一般价值客户", true, true, false},
    {"一般发展客户", true, false, false},
    {"一般保持客户", false, true, false},
    {"一般挽留客户", false, false, false},
}};
// The customers without an order, listed after the segments.
inline constexpr const char *kNoOrdersGroup = "无订单客户";

const Segment *findSegment(std::string_view name);

// The condition on kelvane_totals that selects the segment's buyers, with "?" for the first recent day and
// for the average spend, in the order of `values` it appends them to.
std::string segmentCondition(const Segment &segment, const std::string &sinceDay, double averageSpend,
                             SqlParams &values);

// One buyer as the segments see it.
struct ClassifiedBuyer {
    std::int64_t customer = 0;
    double spend = 0;
    bool hasSpend = true; // false when the amounts added up to no number
    bool recent = false;
    bool frequent = false;
};

struct ClassifiedBuyers {
    std::vector<ClassifiedBuyer> buyers; // in account order
    double averageSpend = 0;             // of those with a spend; 0 without any
};

// Every buyer once, with the average spend: the numbers added in account order, so that every database
// gives the same. False when the database could not be read.
bool classifyBuyers(CustomerDatabase &db, const std::string &sinceDay, ClassifiedBuyers &classified);

bool inSegment(const ClassifiedBuyer &buyer, const Segment &segment, double averageSpend);

// The customers of a segment, the biggest spenders first (equal spends newest customer first).
std::vector<std::int64_t> segmentCustomers(const ClassifiedBuyers &classified, const Segment &segment);

struct SegmentLine {
    std::string name;
    std::int64_t customers = 0;
    double spend = 0;
};

struct SegmentReport {
    std::vector<SegmentLine> lines; // the eight segments in kSegments order, then kNoOrdersGroup
    std::int64_t allCustomers = 0;
    double averageSpend = 0;
};

// Counts the customers and their spend in every segment as of `sinceDay`'s segments. Nothing when the
// database could not be read.
std::optional<SegmentReport> countSegments(CustomerDatabase &db, const std::string &sinceDay);

// What the numbers stand for: "截至 2027-01-03（最近下单在 2026-10-05 及以后为近期），共 1200 个客户，
// 有订单的客户平均消费 1591.80 元" (the average to the fen).
std::string segmentReportCaption(const std::string &asOf, const std::string &sinceDay, const SegmentReport &report);

// A share of all customers, "%.2f%%": "12.50%"; "0.00%" when there are none.
std::string customerShareText(std::int64_t customers, std::int64_t allCustomers);

} // namespace kelvane
