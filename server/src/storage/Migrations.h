#pragma once

class Database;
class WallClock;

// The versioned schema. Each version is applied once, in order, in a transaction; the
// versions applied are recorded in the database itself.
class Migrations {
public:
    /// Brings the schema to the newest version; throws StorageFailure when a step fails.
    static void apply(Database& database, const WallClock& clock);
    /// The newest version.
    static int latest();
};
