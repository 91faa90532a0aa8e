#pragma once

#include "Field.h"
#include "Param.h"
#include "SqlLines.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform::db {

class Database;
class DataSource;
class UpdateSql;

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class UpdateKind { Modify, Insert, Delete };

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

// A dataset over one statement on a named connection: the statement as lines, its parameters, the
// rows it returned with a current record, edit and insert states, events, and cached updates that an
// UpdateSql writes to the database when they are applied.
class Query {
public:
    using Event = std::function<void(Query&)>;

    // Without a name the dataset uses the session's default connection.
    explicit Query(const QString& databaseName = {});
    virtual ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Name used in messages (the component's name in the screen).
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    const QString& databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name);
    // The connection this dataset names; raises a DataSetError when there is none.
    Database& database();

    // The statement. Any change closes the dataset and re-reads the parameter names (values kept).
    SqlLines& sql() { return m_sql; }
    const SqlLines& sql() const { return m_sql; }
    ParamList& params() { return m_params; }
    Param& paramByName(const QString& name) { return m_params.byName(name); }

    void open();
    void close();
    bool isActive() const { return m_state != DataSetState::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    // Runs the statement without a result; answers the rows changed.
    int execSql();
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }

    int fieldCount() const { return int(m_fields.size()); }
    Field& field(int index) const { return *m_fields[size_t(index)]; }
    Field* findField(const QString& name) const;
    Field& fieldByName(const QString& name) const;
    QList<Field*> fieldList() const;

    // Navigation. Leaving an edited record posts it first (or cancels an untouched new one).
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    int recNo() const { return m_current + 1; } // 0 without a current record
    void setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // Key fields separated by ';'; `values` a single value or a list, one per field.
    bool locate(const QString& keyFields, const QVariant& values, LocateOptions options = {});

    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // Whether a field was set on the record being edited or inserted.
    bool isModified() const { return m_modified; }

    bool cachedUpdates() const { return m_cachedUpdates; }
    void setCachedUpdates(bool cached);
    UpdateSql* updateObject() const { return m_updateObject; }
    void setUpdateObject(UpdateSql* updateSql) { m_updateObject = updateSql; }
    // Writes the cached changes through the update object, in the order they were made. A change that
    // fails stays pending and the error is passed on.
    void applyUpdates();
    // Forgets the changes already applied: their values become the old values.
    void commitUpdates();
    // Drops every cached change not yet committed and puts the rows back as they were.
    void cancelUpdates();
    // Lets go of the records whose changes are all written and committed: their rows stay in the database,
    // the dataset no longer holds them (a long run of appended records, each stored as it was posted, keeps
    // only what is still pending). The last record left becomes the current one. Not while editing.
    void releaseWrittenRecords();
    bool updatesPending() const;
    // Takes into the current record what `source`'s current record holds in the fields both name alike (a
    // statement that read the same row from the database again, after someone else wrote it): those values
    // become the record's values and its old values, and a change of the record not yet written is dropped,
    // so nothing is written back over what was read. An edit in progress is dropped; not while inserting.
    void refreshRecord(const Query& source);

    // Large results: the dataset keeps the key of every row and the values of only the last `heldPages`
    // pages of `pageRows` rows it reached; a row reached again after its page was let go is read again by its
    // key, as it now stands in the database. `keyField` names a number column that tells the rows apart; the
    // statement keeps its own columns and order. The current record, every row with a change not yet written
    // and committed, and a row without a key are always held, and recordCount() stays exact. An empty name
    // holds every row, as by default. Takes effect at the next opening.
    void setRowWindow(const QString& keyField, int pageRows = 200, int heldPages = 4);
    const QString& rowWindowKey() const { return m_windowKey; }
    // How many rows hold their values now (all of them without a window).
    int heldRecordCount() const;

    // Values of any row without moving the current record (grids). A row of a window whose page cannot be
    // read answers null (the next move onto it raises the error).
    QVariant valueAt(int row, int fieldIndex) const;
    int currentRow() const { return m_current; }

    // While controls are disabled, linked data sources hear nothing; enabling tells them to refresh.
    void disableControls() { ++m_controlsDisabled; }
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, onNewRecord, beforeEdit, afterEdit;
    Event beforePost, afterPost, beforeCancel, afterCancel, beforeDelete, afterDelete;
    Event beforeScroll, afterScroll;

    // Used by Field, DataSource, UpdateSql and Database.
    QVariant fieldValue(int index) const;
    QVariant fieldOldValue(int index) const;
    bool fieldModified(int index) const;
    void setFieldValue(int index, const QVariant& converted);
    void addDataSource(DataSource* source);
    void removeDataSource(DataSource* source);
    void databaseGone(Database* database);
    void transactionEnded(quint64 serial, bool committed);

private:
    enum class RowStatus { Unmodified, Inserted, Modified, Deleted };
    struct Row {
        QVector<QVariant> values;
        QVector<QVariant> original;
        RowStatus status = RowStatus::Unmodified;
        bool applied = false;
        quint64 appliedIn = 0; // transaction it was applied in; 0 when that is committed
        int deletedAt = -1;
        bool pending = false; // listed in m_changes
    };

    // A run of rows read together by their keys; positions move with the rows inserted and removed.
    struct Page {
        int first = 0;
        int count = 0;
    };

    void sqlChanged();
    bool windowed() const { return !m_windowKey.isEmpty(); }
    // The row at `row`, its page read first when the row is not held; raises what the reading met.
    Row& rowAt(int row) const;
    // The same without raising: null when the row cannot be read.
    const Row* heldRow(int row) const;
    void readPage(int row);
    void releasePage(const Page& page, int keep);
    // Whether the window may let go of the row: not current, nothing pending, a key to read it by again.
    bool releasable(int row);
    void holdCurrent();
    void insertRow(int pos, std::unique_ptr<Row> row);
    std::unique_ptr<Row> takeRow(int pos);
    void checkActive() const;
    void checkBrowseMode();
    void checkCanModify() const;
    void setState(DataSetState state);
    void startInsert(bool atEnd);
    void scrollTo(int row);
    void endScroll();
    void applyRow(Row& row, UpdateKind kind);
    void markPending(Row* row);
    void writeImmediately(Row& row, UpdateKind kind, const QVector<QVariant>& values);

    void notifyState();
    void notifyData(int fieldIndex);
    void notifyScroll();
    void notifyDataSet();
    void notifyRowInserted(int row);
    void notifyRowRemoved(int row);
    void notifyUpdateData();

    QString m_name;
    QString m_databaseName;
    Database* m_database = nullptr;
    SqlLines m_sql;
    ParamList m_params;
    DataSetState m_state = DataSetState::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    // Without a window every row is held; with one, a row not held is null and read by its key when reached.
    // Kept in blocks rather than one run of memory, so a long result never needs its list twice while it
    // grows.
    std::deque<std::unique_ptr<Row>> m_rows;
    QString m_windowKey;
    int m_pageRows = 200;
    int m_heldPages = 4;
    int m_keyIndex = -1;
    std::deque<double> m_keys; // with a window: each row's key, NaN for a row held for good
    std::vector<Page> m_pages; // with a window: the pages read, the last one read last
    QString m_pageSql;         // with a window: the statement that reads a page by its keys
    std::vector<std::unique_ptr<Row>> m_deleted;
    QList<Row*> m_changes; // rows with cached changes, in the order of their first change
    int m_current = -1;
    int m_beforeInsert = -1; // current record before an insert started
    bool m_eof = true;
    bool m_bof = true;
    QVector<QVariant> m_buffer;
    QVector<bool> m_largeModified;
    bool m_modified = false;
    bool m_cachedUpdates = false;
    UpdateSql* m_updateObject = nullptr;
    QList<DataSource*> m_sources;
    int m_controlsDisabled = 0;
};

} // namespace platform::db
