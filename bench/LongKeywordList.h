// The statistics benchmarks' long keyword list, shared by the engine's and the window's benchmark.
#pragma once

#include "stats/KeywordFiles.h"
#include "stats/OrderAnalysis.h"
#include "store/CustomerDatabase.h"
#include "store/Statement.h"

#include <set>
#include <string>
#include <vector>

namespace kelvane {

// 10,000 keywords: the provinces, then the streets with their numbers from the addresses.
inline std::vector<std::string> longKeywordList(CustomerDatabase &db)
{
    std::vector<std::string> keywords = analysisKeywords(kDefaultProvinceList);
    std::set<std::string> taken(keywords.begin(), keywords.end());
    Statement query(db, "select dz from vexa_com order by id");
    while (keywords.size() < 10000 && query.step() == Statement::Step::Row) {
        std::string address = query.text(0);
        address = address.substr(address.find_last_of(' ') + 1);
        address = address.substr(0, address.find('('));
        if (!address.empty() && taken.insert(address).second)
            keywords.push_back(address);
    }
    return keywords;
}

} // namespace kelvane
