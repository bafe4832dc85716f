// A thin SQLite VFS over the platform's own that gathers consecutive small writes to the database file
// and its rollback journal into one larger write, and reads the database file a 16 KB window at a time.
//
// SQLite writes a 1 KB page with one call, and three calls per page into the journal (page number, page,
// checksum); a large import makes hundreds of thousands of them. The gathered bytes reach the file before
// anything could observe them: before every sync, read, size query, truncate, lock change, file control
// and close. SQLite only counts on a write being durable after a sync, and every database write happens
// after the journal's sync, so the order of what reaches the disk is the order SQLite asked for.
//
// The read window is forgotten at every write, size change, lock change and file control: other
// connections can change the file only while this one holds no lock.
#pragma once

namespace kelvane {

// The name to give sqlite3_open_v2; the VFS is registered the first time this is called. Null when it
// could not be registered (the connection then uses the default VFS).
const char *writeCoalescingVfsName();

} // namespace kelvane
