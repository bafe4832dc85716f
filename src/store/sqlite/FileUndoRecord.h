// The undo records on the file, in tables of data.vorn beside the register's two (FileSchema): the undo points
// of the last changes, each with the changesets of SQLite's session extension that its transactions recorded,
// or for an order report import the rows it added (AddedRows). Written in the same transactions as the data,
// in the same file, they always agree with it: every commit is of one file, whose journal SQLite finds beside
// it by its name, so that a folder moved (or copied) after a crash in a commit is still rolled back whole.
// The earlier versions kept them in a file of their own, undo.vorn, committed with data.vorn through a super-
// journal that names both by their absolute paths: after a crash in such a commit and a move of the folder,
// SQLite could no longer find it, took the commit for done and left one file changed and the other not (or a
// page of data.vorn half written). Their records are carried over into data.vorn the first time this version
// opens the register, and undo.vorn removed.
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

    UndoRecordStatus open() override;
    // data.vorn itself.
    std::filesystem::path file() const override;
    std::vector<UndoPoint> points() override;
    bool knowsWhoseChanges() override { return true; }
    UndoResult revert(std::int64_t pointId, UndoStep step, const std::string &time) override;
    // A record damaged on the disk, which could not be taken back anyway, goes whole with its point.
    std::optional<std::int64_t> eraseBuyer(BuyerRows &buyer) override;
    std::unique_ptr<ChangeRecorder> recorder(std::string label, std::string time, RecordedChange change) override;

private:
    // The tables made, and the earlier versions' undo.vorn carried over when it is there.
    UndoRecordStatus createRecords();

    FileDatabase &db_;
    bool ready_ = false; // the records were found usable on this connection
};

} // namespace kelvane
