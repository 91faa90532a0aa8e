#pragma once

#include <QList>
#include <QString>

namespace platform::db {

// One step of an anonymous block once translated for the embedded engine.
struct BlockStep {
    enum class Kind {
        Statement, // run `sql` (rows, if any, are discarded)
        Commit,    // COMMIT inside the block: commits the connection's transaction
        Rollback   // ROLLBACK inside the block: rolls the connection's transaction back
    };
    Kind kind = Kind::Statement;
    QString sql;
};

// An engine's form of one statement written in the Oracle dialect.
struct TranslatedStatement {
    enum class Kind {
        Plain,       // one statement: `sql`
        Block,       // BEGIN ... END; run `steps` in order inside a savepoint
        ServerBlock, // an anonymous block the server runs itself, `sql`, inside a savepoint
        NoOp         // accepted and ignored (SET ROLE ...)
    };
    Kind kind = Kind::Plain;
    QString sql;
    QList<BlockStep> steps;
};

} // namespace platform::db
