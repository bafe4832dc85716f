// The undo records on the file: data/undo.vorn beside data.vorn, an SQLite 3 file of its own (data.vorn keeps
// its two tables), attached to the connection as "undo". It holds the undo points of the last changes, each
// with the changesets of SQLite's session extension that its transactions recorded, or for an order report
// import the rows it added (AddedRows); its tables are in FileSchema. Written in the same transactions as
// the data, it always agrees with data.vorn: SQLite commits both files atomically in rollback-journal mode.
#pragma once

#include "store/backend/UndoRecord.h"

#include <cstdint>
#include <string_view>

namespace kelvane {

class FileDatabase;

// The checksum (64-bit FNV-1a) written with each piece of a changeset and checked before SQLite reads the
// piece: SQLite's changeset reader trusts its input, so a record damaged on the disk is refused instead.
std::int64_t chunkChecksum(std::string_view bytes);

class FileUndoRecord : public UndoRecord {
public:
    explicit FileUndoRecord(FileDatabase &db) : db_(db) {}

    DatabaseFault open() override;
    std::filesystem::path file() const override;
    std::vector<UndoPoint> points() override;
    bool knowsWhoseChanges() override { return true; }
    UndoResult revertNewest(std::int64_t pointId, const std::string &time) override;
    std::unique_ptr<ChangeRecorder> recorder(std::string label, std::string time, RecordedChange change) override;

private:
    bool attached() const;

    FileDatabase &db_;
};

} // namespace kelvane
