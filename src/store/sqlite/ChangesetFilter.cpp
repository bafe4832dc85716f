/*
 * Walks a changeset through SQLite's iterator, shows each change to a callback as a RecordedRow
 * and, when filtering, encodes the kept changes again. Both public functions share the reading
 * side: startReading, then headOf and rowOf for each step. What the iterator hands out lasts only
 * until its next step, so a change is read, judged and written before the loop moves on. The put
 * functions append to one string in the exact order the format asks for.
 */
#include "store/sqlite/ChangesetFilter.h"

#include <sqlite3.h>

#include <bit>
#include <cstring>
#include <memory>

namespace kelvane {

namespace {

// Finalizing through the pointer's deleter frees the iterator on every way out, also when a
// callback throws.
struct IteratorDeleter {
    void operator()(sqlite3_changeset_iter *iterator) const { sqlite3changeset_finalize(iterator); }
};
using Iterator = std::unique_ptr<sqlite3_changeset_iter, IteratorDeleter>;

// The iterator keeps pointing into the bytes given here without copying them, so they must outlive
// it. Null means that reading could not start.
Iterator startReading(std::string_view changeset)
{
    sqlite3_changeset_iter *iterator = nullptr;
    // The iterator only reads the bytes.
    if (sqlite3changeset_start(&iterator, static_cast<int>(changeset.size()), const_cast<char *>(changeset.data())) !=
        SQLITE_OK) {
        sqlite3changeset_finalize(iterator);
        return nullptr;
    }
    return Iterator(iterator);
}

// The current change's table, its number of columns, its kind and whether it was indirect.
struct ChangeHead {
    // The name belongs to the iterator and is gone after the next step; code that needs it longer
    // must copy it.
    const char *table = nullptr;
    int columns = 0;
    int kind = 0;
    bool indirect = false;
};

// Valid only after sqlite3changeset_next has given SQLITE_ROW, as there is no current change
// before that.
ChangeHead headOf(sqlite3_changeset_iter *iterator)
{
    ChangeHead head;
    int indirect = 0;
    sqlite3changeset_op(iterator, &head.table, &head.columns, &head.kind, &indirect);
    head.indirect = indirect != 0;
    return head;
}

// A value of the row before (old) or after (new) the change; nullptr where the change holds none.
sqlite3_value *valueOf(sqlite3_changeset_iter *iterator, bool old, int column)
{
    sqlite3_value *value = nullptr;
    // An update holds no value for a column it left alone: the call then succeeds and leaves the
    // pointer null.
    const int result =
        old ? sqlite3changeset_old(iterator, column, &value) : sqlite3changeset_new(iterator, column, &value);
    return result == SQLITE_OK ? value : nullptr;
}

// A delete has only the row before, an insert only the row after, and an update both. Asking the
// iterator for the side a change lacks is an error, so callers test with these two first.
bool holdsOld(int kind)
{
    return kind == SQLITE_DELETE || kind == SQLITE_UPDATE;
}

bool holdsNew(int kind)
{
    return kind == SQLITE_INSERT || kind == SQLITE_UPDATE;
}

RecordedRow rowOf(sqlite3_changeset_iter *iterator, const ChangeHead &head,
                  const std::vector<std::pair<std::string, int>> &columns)
{
    RecordedRow row;
    row.table = head.table;
    // An update of a listed column from A to B gives the values A and B, in that order; an insert
    // or delete gives at most one per listed column.
    for (const bool old : {true, false}) {
        if (!(old ? holdsOld(head.kind) : holdsNew(head.kind)))
            continue;
        // In an update the key stands only on the old side, so the pass over the new side finds
        // none and must leave the id already read.
        if (sqlite3_value *id = valueOf(iterator, old, 0))
            row.id = sqlite3_value_int64(id);
        for (const auto &[table, column] : columns) {
            // A table recorded with fewer columns than the number asked for simply gives no value.
            if (table != row.table || column >= head.columns)
                continue;
            sqlite3_value *value = valueOf(iterator, old, column);
            if (value && sqlite3_value_type(value) != SQLITE_NULL) {
                // The text is fetched before the size, because this call may turn a number into
                // text, and sqlite3_value_bytes then gives the length of that text.
                const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
                row.values.emplace_back(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
            }
        }
    }
    return row;
}

// SQLite's variable-length integer: seven bits a byte, most significant first, the high bit set on all but
// the last; a ninth byte, when needed, holds eight.
void putVarint(std::string &out, std::uint64_t value)
{
    // Eight bytes of seven bits hold 56 bits, which is this limit. Above it the last byte takes
    // eight whole bits and the eight before it the other 56.
    if (value > 0x00FFFFFFFFFFFFFFull) {
        char bytes[9];
        bytes[8] = static_cast<char>(value & 0xFF);
        value >>= 8;
        for (int i = 7; i >= 0; --i) {
            bytes[i] = static_cast<char>((value & 0x7F) | 0x80);
            value >>= 7;
        }
        out.append(bytes, 9);
        return;
    }
    char bytes[9];
    int count = 0;
    // The groups come out lowest first and are written in reverse. 300 gives 0xAC, then 0x82;
    // clearing the high bit of the first, which ends the number, leaves 0x82 0x2C in the output.
    // The loop runs once even for 0, which needs one byte.
    do {
        bytes[count++] = static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    } while (value != 0);
    bytes[0] = static_cast<char>(bytes[0] & 0x7F);
    for (int i = count - 1; i >= 0; --i)
        out += bytes[i];
}

void putBigEndian(std::string &out, std::uint64_t value)
{
    // Always eight bytes, highest first: 258 becomes six zero bytes, then 0x01 0x02.
    for (int shift = 56; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// One field of a record: its type byte, then its value.
void putValue(std::string &out, sqlite3_value *value)
{
    // A column without a value differs from one holding NULL, which gets the type byte 5 below;
    // mixing them up would make an untouched column look changed to NULL.
    if (!value) {
        out += '\0'; // no value in the change
        return;
    }
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        out += '\x01';
        putBigEndian(out, static_cast<std::uint64_t>(sqlite3_value_int64(value)));
        break;
    case SQLITE_FLOAT:
        out += '\x02';
        // The bits of the double are kept as they are; converting the number to an integer would
        // lose its fraction.
        putBigEndian(out, std::bit_cast<std::uint64_t>(sqlite3_value_double(value)));
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const bool text = sqlite3_value_type(value) == SQLITE_TEXT;
        const void *bytes = text ? static_cast<const void *>(sqlite3_value_text(value)) : sqlite3_value_blob(value);
        const int size = sqlite3_value_bytes(value);
        out += text ? '\x03' : '\x04';
        putVarint(out, static_cast<std::uint64_t>(size));
        out.append(static_cast<const char *>(bytes), static_cast<std::size_t>(size));
        break;
    }
    default:
        out += '\x05';
        break;
    }
}

// For three columns with the first as key this writes T, 3, then 1 0 0, then the name. The reader
// takes the number of fields in each following record from here.
void putTableHeader(std::string &out, sqlite3_changeset_iter *iterator, const ChangeHead &head)
{
    unsigned char *primaryKey = nullptr;
    int columns = 0;
    sqlite3changeset_pk(iterator, &primaryKey, &columns);
    out += 'T';
    putVarint(out, static_cast<std::uint64_t>(columns));
    for (int i = 0; i < columns; ++i)
        out += primaryKey[i] ? '\x01' : '\0';
    // The added 1 takes in the closing zero byte, which is how a reader finds the end of the name.
    out.append(head.table, std::strlen(head.table) + 1);
}

void putChange(std::string &out, sqlite3_changeset_iter *iterator, const ChangeHead &head)
{
    out += static_cast<char>(head.kind);
    out += head.indirect ? '\x01' : '\0';
    // The old side must come before the new one. Each side has a field for every column, even one
    // without a value, since fields are told apart by position alone.
    for (const bool old : {true, false}) {
        if (!(old ? holdsOld(head.kind) : holdsNew(head.kind)))
            continue;
        for (int column = 0; column < head.columns; ++column)
            putValue(out, valueOf(iterator, old, column));
    }
}

} // namespace

// The callback may already have seen some changes when false is returned, so a caller must not
// take them for the whole changeset.
bool readChangeset(std::string_view changeset, const std::vector<std::pair<std::string, int>> &columns,
                   const std::function<void(const RecordedRow &)> &each)
{
    const Iterator iterator = startReading(changeset);
    if (!iterator)
        return false;
    int step = SQLITE_ROW;
    while ((step = sqlite3changeset_next(iterator.get())) == SQLITE_ROW)
        each(rowOf(iterator.get(), headOf(iterator.get()), columns));
    return step == SQLITE_DONE;
}

std::optional<FilteredChangeset> filterChangeset(std::string_view changeset,
                                                 const std::vector<std::pair<std::string, int>> &columns,
                                                 const std::function<bool(const RecordedRow &)> &drop)
{
    const Iterator iterator = startReading(changeset);
    if (!iterator)
        return std::nullopt;
    FilteredChangeset filtered;
    filtered.bytes.reserve(changeset.size());
    // The changes of one table follow its header; a table whose changes all go needs none.
    std::string headerWritten;
    int step = SQLITE_ROW;
    while ((step = sqlite3changeset_next(iterator.get())) == SQLITE_ROW) {
        const ChangeHead head = headOf(iterator.get());
        if (drop(rowOf(iterator.get(), head, columns))) {
            ++filtered.dropped;
            continue;
        }
        // The header waits for the first kept change: if two changes of a table are dropped and
        // the third stays, it is written just before the third. Only the latest name is
        // remembered, so a table that comes up again after another gets a new header.
        if (headerWritten != head.table) {
            putTableHeader(filtered.bytes, iterator.get(), head);
            headerWritten = head.table;
        }
        putChange(filtered.bytes, iterator.get(), head);
    }
    // A changeset that breaks off midway gives nothing, because the bytes written so far would
    // pass for a complete one and lose the remaining changes.
    if (step != SQLITE_DONE)
        return std::nullopt;
    return filtered;
}

} // namespace kelvane
