// Helpers for tests of the main list: a list shown from stored ids, and cells once their rows are read.
#pragma once

#include "AppTestSupport.h"

#include "app/CustomerListModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelvane::test {

// Asks for the rows of [first, first + count) and runs the event loop until the list has read them.
inline bool waitForRows(const CustomerListModel &model, int first, int count)
{
    return waitUntil([&] {
        bool all = true;
        for (int row = first; row < first + count && row < model.rowCount(); ++row) {
            model.index(row, 3).data(); // asks for the row's page when it is not read yet
            all = all && model.loadedRow(row) != nullptr;
        }
        return all;
    });
}

// The text of one column of every row, as the list shows it once the rows are read.
inline std::vector<std::string> shownColumn(const CustomerListModel &model, int column)
{
    waitForRows(model, 0, model.rowCount());
    std::vector<std::string> texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.push_back(model.index(row, column).data().toString().toStdString());
    return texts;
}

inline void showIds(CustomerListModel &model, std::vector<std::int64_t> ids)
{
    model.setList(std::make_shared<const std::vector<std::int64_t>>(std::move(ids)));
}

} // namespace kelvane::test
