// The benchmarks' runs without the undo record: the register's records marked as a newer version's format,
// which the program neither reads nor writes, so that each change asks whether to go on without a record
// and, told yes (the command line answers every question so), stores its rows alone.
#pragma once

#include "store/CustomerDatabase.h"

#include <filesystem>

namespace kelvane::bench {

inline bool withoutUndoRecord(const std::filesystem::path &database)
{
    CustomerDatabase db;
    return db.open(database) &&
           db.execute("CREATE TABLE IF NOT EXISTS kelvane_undo_format (version INTEGER NOT NULL)") &&
           db.execute("DELETE FROM kelvane_undo_format") &&
           db.execute("INSERT INTO kelvane_undo_format (version) VALUES (1000)");
}

} // namespace kelvane::bench
