// Which of many texts a column of the register holds, asked at once: the keys an import is about to store
// (accounts, order numbers) looked up before its rows are written. On the file one prepared lookup runs per
// text; on a server the texts travel in one COPY and one query answers for all of them.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace kelvane {

class CustomerDatabase;

// Puts into `found` each of `keys` that `table`.`column` holds exactly (replacing what it held). False when
// the database could not be read.
bool findStoredKeys(CustomerDatabase &db, const std::string &table, const std::string &column,
                    const std::vector<std::string> &keys, std::set<std::string> &found);

} // namespace kelvane
