/*
 * Runs a statement and presents its rows as a scrollable, editable dataset. open reads the rows;
 * with a row window, rows past the first page keep only a key, and rowAt reads their page again
 * when one is needed. Typed values go into m_buffer and reach the row only through post, which
 * either writes them at once through the update object or queues the row in m_changes. Queued rows
 * are written by applyUpdates and leave the queue through commitUpdates or cancelUpdates;
 * transactionEnded sorts out what a transaction's end did to them. Attached data sources hear of
 * each step through the notify methods.
 */
#include "Query.h"

#include "DataSource.h"
#include "Database.h"
#include "DbError.h"
#include "ExactDecimal.h"
#include "Session.h"
#include "UpdateSql.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::db {

namespace {

// Compares by the field's kind, not the value's type. A wanted null or empty text matches only a
// stored null, in line with how an empty text is bound.
bool sameValue(const Field& field, const QVariant& stored, const QVariant& wanted, LocateOptions options) {
    if (wanted.isNull() || (wanted.typeId() == QMetaType::QString && wanted.toString().isEmpty()))
        return stored.isNull();
    if (stored.isNull())
        return false;
    switch (field.kind()) {
    case FieldKind::Number:
    case FieldKind::DateTime: {
        QVariant converted;
        try {
            // The wanted value is brought to the field's own type first, so a number given as text
            // can still match a numeric column.
            converted = field.convert(wanted);
        } catch (const DataSetError&) {
            return false; // a value of another kind matches no row
        }
        if (field.kind() == FieldKind::Number)
            return ExactDecimal::same(stored, converted);
        return stored.toDateTime() == converted.toDateTime();
    }
    default: {
        const QString have = Field::toText(stored, field.kind());
        const QString want = Field::toText(field.convert(wanted), field.kind());
        const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // With partialKey the stored text only has to begin with the wanted one: "Sil" finds
        // "Silva", while "Silva" does not find "Sil".
        return options.partialKey ? have.startsWith(want, cs) : have.compare(want, cs) == 0;
    }
    }
}

// Marks a row without a usable key. NaN is not equal even to itself, so it has to be tested with
// std::isnan and never with ==.
constexpr double kNoKey = std::numeric_limits<double>::quiet_NaN();

// Names of the parameters that carry a page's keys: unlikely in a screen's own statement.
QString pageKeyName(int k) {
    return QStringLiteral("ROW_WINDOW_KEY_%1").arg(k + 1);
}

// Gives the first column of that name, without regard to case, or -1 when there is none.
int columnNamed(const QList<ResultColumn>& columns, const QString& name) {
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

} // namespace

// The callback holds this query's address, so any change of the statement text passes through
// sqlChanged, which closes the dataset.
Query::Query(const QString& databaseName) : m_databaseName(databaseName) {
    m_sql.setOnChange([this] { sqlChanged(); });
}

Query::~Query() {
    // No events here: the screen that owns the handlers may already be half gone.
    m_rows.clear();
    m_deleted.clear();
    m_changes.clear();
    m_fields.clear();
    m_state = DataSetState::Inactive;
    // The database and the data sources hold plain pointers to this query, so both are told before
    // it goes.
    if (m_database)
        m_database->unregisterDataSet(this);
    for (DataSource* source : std::as_const(m_sources))
        source->dataSetDestroyed();
}

// The rows belong to the old database, so the dataset is closed first. Clearing m_database makes
// the next call of database() look up the new name.
void Query::setDatabaseName(const QString& name) {
    if (isActive())
        close();
    if (m_database)
        m_database->unregisterDataSet(this);
    m_database = nullptr;
    m_databaseName = name;
}

// The database is looked up on first use and then kept. Registration happens once per lookup and
// is undone by setDatabaseName or the destructor.
Database& Query::database() {
    if (!m_database) {
        m_database = &Session::defaultSession().database(m_databaseName);
        m_database->registerDataSet(this);
    }
    return *m_database;
}

// Drops everything without calling beforeClose or afterClose, and without unregistering, since the
// database itself is going. A call about a database this query is not bound to is ignored.
void Query::databaseGone(Database* database) {
    if (m_database != database)
        return;
    m_rows.clear();
    m_keys.clear();
    m_pages.clear();
    m_deleted.clear();
    m_changes.clear();
    m_fields.clear();
    m_current = -1;
    m_database = nullptr;
    setState(DataSetState::Inactive);
    notifyDataSet();
}

void Query::sqlChanged() {
    // Closing comes first because the rows and fields came from the old text. Parameters whose
    // names the new text still uses keep their values.
    close();
    m_params.reshape(ParamList::namesInSql(m_sql.text()));
}

void Query::checkActive() const {
    if (!isActive())
        throw DataSetError(QStringLiteral("O conjunto de dados \"%1\" está fechado.").arg(m_name));
}

// With cached updates a change can be made before there is an update object; applyUpdates is what
// then insists on one.
void Query::checkCanModify() const {
    if (!m_cachedUpdates && !m_updateObject)
        throw DataSetError(QStringLiteral("O conjunto de dados \"%1\" é somente leitura.").arg(m_name));
}

// Settles an edit in progress before the current row may move: a modified record is posted, an
// untouched one is cancelled. A new row that nobody filled in therefore disappears instead of
// being written.
void Query::checkBrowseMode() {
    checkActive();
    if (!isEditing())
        return;
    // Must come before m_modified is read, because a handler may still hand over a typed value and
    // so set it.
    notifyUpdateData();
    if (m_modified)
        post();
    else
        cancel();
}

void Query::setState(DataSetState state) {
    if (m_state == state)
        return;
    m_state = state;
    notifyState();
}

void Query::setRowWindow(const QString& keyField, int pageRows, int heldPages) {
    m_windowKey = keyField.trimmed();
    // At least one row per page and one held page: readPage divides by m_pageRows, and a count of
    // zero would break it.
    m_pageRows = std::max(1, pageRows);
    m_heldPages = std::max(1, heldPages);
}

int Query::heldRecordCount() const {
    return int(
        std::count_if(m_rows.begin(), m_rows.end(), [](const std::unique_ptr<Row>& r) { return bool(r); }));
}

// Rows, keys and the key's position are collected in locals, and the members are replaced only
// once the statement has run and its columns were checked. An error on the way therefore leaves
// the dataset closed, with no half-filled list.
void Query::open() {
    if (isActive())
        return;
    if (beforeOpen)
        beforeOpen(*this);
    Database& db = database();
    // With a window, a row past the first page keeps only its key (a row without one is held for good).
    std::deque<std::unique_ptr<Row>> rows;
    std::deque<double> keys;
    int keyIndex = -1;
    const auto findKey = [&](const QList<ResultColumn>& columns) {
        keyIndex = columnNamed(columns, m_windowKey);
        if (keyIndex < 0 || columns[keyIndex].kind != FieldKind::Number)
            throw DataSetError(
                QStringLiteral("\"%1\" não tem o campo numérico \"%2\" que distingue seus registros.")
                    .arg(m_name, m_windowKey));
    };
    const RowHandler take = [&](const QList<ResultColumn>& columns, QVector<QVariant>& values) {
        double key = kNoKey;
        if (windowed()) {
            // The key column is looked up at the first row and then remembered, so a wrong key
            // field stops the reading at once.
            if (keyIndex < 0)
                findKey(columns);
            if (!values[keyIndex].isNull())
                key = values[keyIndex].toDouble();
            keys.push_back(key);
            // With 100 rows per page, rows 0 to 99 are held in full. From row 100 on a null
            // pointer takes the row's place, so positions and the record count stay right.
            if (rows.size() >= std::size_t(m_pageRows) && !std::isnan(key)) {
                rows.push_back(nullptr);
                return;
            }
        }
        auto row = std::make_unique<Row>();
        row->values = std::move(values);
        // The second copy is the old value that a later update or delete is given, while `values`
        // follows the edits.
        row->original = row->values;
        rows.push_back(std::move(row));
    };
    const QList<ResultColumn> columns = db.connection().selectRows(m_sql.text(), m_params, take);
    if (columns.isEmpty())
        throw DataSetError(QStringLiteral("A instrução de \"%1\" não devolve registros.").arg(m_name));
    // A result without rows never calls the handler, so the key column is checked here instead.
    if (windowed() && keyIndex < 0)
        findKey(columns);

    m_fields.clear();
    // A name already taken (without regard to case) gets a number after it. The names made so far are
    // compared one by one: a statement has few columns, and most of the statements opened return one or two.
    const auto taken = [this](const QString& name) {
        return std::any_of(m_fields.begin(), m_fields.end(), [&](const std::unique_ptr<Field>& f) {
            // Folding the case keeps the length: only names of the same length are compared.
            return f->fieldName().size() == name.size() &&
                   f->fieldName().compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    // Three columns called ID become ID, ID_1 and ID_2: the number goes up until the name is free.
    for (int c = 0; c < int(columns.size()); ++c) {
        const ResultColumn& column = columns[c];
        QString name = column.name;
        for (int n = 1; taken(name); ++n)
            name = column.name + QLatin1Char('_') + QString::number(n);
        m_fields.push_back(std::make_unique<Field>(this, c, name, column.kind, column.size));
    }

    m_rows = std::move(rows);
    m_keys = std::move(keys);
    m_keyIndex = keyIndex;
    m_pages.clear();
    m_pageSql.clear();
    if (windowed()) {
        // The first page was read in full above, so it counts as held and is the first to be
        // released later.
        m_pages.push_back({0, std::min(m_pageRows, recordCount())});
        QStringList markers;
        for (int k = 0; k < m_pageRows; ++k)
            markers << QLatin1Char(':') + pageKeyName(k);
        // The name comes from the result, not from setRowWindow, because a quoted name must match
        // in case. Quotes inside it are doubled.
        QString key = columns[keyIndex].name;
        key.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        // The line breaks around the statement keep a closing `--` comment in it from swallowing
        // the parenthesis. All three texts go into one arg call, so a `%2` inside the statement is
        // not taken for a placeholder.
        m_pageSql = QStringLiteral("SELECT * FROM (\n%1\n) WHERE \"%2\" IN (%3)")
                        .arg(m_sql.text(), key, markers.join(QStringLiteral(", ")));
    }
    m_deleted.clear();
    m_changes.clear();
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    m_modified = false;
    // The state is set directly rather than through setState, so that sources learn of the new
    // fields and rows before they learn of the state.
    m_state = DataSetState::Browse;
    notifyDataSet();
    notifyState();
    if (afterOpen)
        afterOpen(*this);
    if (!m_rows.empty() && afterScroll)
        afterScroll(*this);
}

// Reads the row's page when only its key is held, and so may raise a database error. The reference
// lasts only while the row is held: reading another page can release it.
Query::Row& Query::rowAt(int row) const {
    if (!m_rows[size_t(row)]) {
        // Reading a page changes what is held, not what the dataset shows.
        const_cast<Query*>(this)->readPage(row);
    }
    return *m_rows[size_t(row)];
}

const Query::Row* Query::heldRow(int row) const {
    try {
        return &rowAt(row);
    } catch (const std::exception&) {
        // A grid paints whatever it can; the error comes back when the row is moved onto.
        return nullptr;
    }
}

void Query::readPage(int row) {
    // Pages start at multiples of the page size. With 100 rows per page and 260 records, row 250
    // gives first = 200 and end = 260.
    const int first = row - row % m_pageRows;
    const int end = std::min(first + m_pageRows, recordCount());
    std::vector<int> missing;
    // Rows of the page still held, such as edited ones, are left out so that what they carry is
    // not overwritten. The row asked for is always missing, so the list is never empty.
    for (int r = first; r < end; ++r)
        if (!m_rows[size_t(r)])
            missing.push_back(r);
    // Always as many keys as a page holds (the last one repeated), so the statement is prepared once.
    ParamList params = m_params;
    // With 100 rows per page and 60 missing rows, keys 61 to 100 repeat the sixtieth. The repeats
    // change nothing in an IN list.
    for (int k = 0; k < m_pageRows; ++k)
        params.add(pageKeyName(k), m_keys[size_t(missing[std::min(size_t(k), missing.size() - 1)])],
                   ParamKind::Number);
    QHash<double, QVector<QVariant>> found;
    const RowHandler take = [&](const QList<ResultColumn>& columns, QVector<QVariant>& values) {
        // Values are matched to fields by position, so a different number of columns would put
        // them under the wrong names.
        if (columns.size() != fieldCount())
            throw DataSetError(
                QStringLiteral("Os registros de \"%1\" não puderam ser lidos de novo pela chave.")
                    .arg(m_name));
        // An expression's column is typed by its first value that is not null, which a page may lack.
        for (int c = 0; c < fieldCount(); ++c) {
            if (values[c].isNull() || columns[c].kind == m_fields[size_t(c)]->kind())
                continue;
            try {
                values[c] = m_fields[size_t(c)]->convert(values[c]);
            } catch (const DataSetError&) {
                // Kept as read: a value of another kind shows as its text.
            }
        }
        // Rows come back in any order, so they are gathered by key and put in place afterwards. If
        // a key comes twice, the first row read stands for it.
        const double key = values[m_keyIndex].toDouble();
        if (!found.contains(key))
            found.insert(key, std::move(values));
    };
    database().connection().selectRows(m_pageSql, params, take);
    for (const int r : missing) {
        auto held = std::make_unique<Row>();
        const auto it = found.constFind(m_keys[size_t(r)]);
        if (it != found.cend()) {
            // Copied, not moved: two positions of the page may carry the same key.
            held->values = *it;
        } else {
            // Deleted by someone else since the opening: the row keeps its place, with its key only.
            held->values = QVector<QVariant>(fieldCount());
            held->values[m_keyIndex] = m_keys[size_t(r)];
        }
        held->original = held->values;
        m_rows[size_t(r)] = std::move(held);
    }
    // Pages are kept in the order they were read, not last used. With three held pages, reading a
    // fourth releases the one at the front.
    m_pages.push_back({first, end - first});
    while (int(m_pages.size()) > m_heldPages) {
        const Page oldest = m_pages.front();
        m_pages.erase(m_pages.begin());
        releasePage(oldest, row);
    }
}

// A row may be dropped only if its key is enough to read it back unchanged. The current row and
// rows with changes not yet settled stay, which also keeps the pointers in m_changes valid.
bool Query::releasable(int row) {
    Row* held = m_rows[size_t(row)].get();
    if (!held || row == m_current || held->status != RowStatus::Unmodified || held->pending || held->applied)
        return false;
    // The key as the row now holds it: a change written since may have changed it.
    const QVariant& key = held->values.value(m_keyIndex);
    if (key.isNull())
        return false;
    // Renewed just before the row goes, since from then on this is all that is left to find it by.
    m_keys[size_t(row)] = key.toDouble();
    return true;
}

// Rows that cannot be released simply stay, although their page is no longer listed. `keep`
// protects the row that readPage was asked for, whose reference rowAt is about to return.
void Query::releasePage(const Page& page, int keep) {
    const int end = std::min(page.first + page.count, recordCount());
    for (int r = std::max(0, page.first); r < end; ++r)
        if (r != keep && releasable(r))
            m_rows[size_t(r)].reset();
}

// Goes through rowAt rather than heldRow, so a failed read is raised to the caller instead of
// showing an empty row.
void Query::holdCurrent() {
    if (m_current >= 0 && m_current < recordCount())
        rowAt(m_current);
}

void Query::insertRow(int pos, std::unique_ptr<Row> row) {
    m_rows.insert(m_rows.begin() + pos, std::move(row));
    if (!windowed())
        return;
    // m_keys runs parallel to m_rows, so both shift together. The new row has no key until
    // releasable takes one from its values.
    m_keys.insert(m_keys.begin() + pos, kNoKey);
    // Listed pages follow the shift. For a page of 50 rows starting at 100, an insert at 40 moves
    // its start to 101, and an insert at 120 makes it 51 rows long.
    for (Page& page : m_pages) {
        if (pos < page.first)
            ++page.first;
        else if (pos < page.first + page.count)
            ++page.count;
    }
}

// Takes the row out of the list and hands its ownership to the caller; a caller that ignores the
// result destroys the row. Pages shift the opposite way to insertRow, and m_current is left for
// the caller to set.
std::unique_ptr<Query::Row> Query::takeRow(int pos) {
    std::unique_ptr<Row> row = std::move(m_rows[size_t(pos)]);
    m_rows.erase(m_rows.begin() + pos);
    if (windowed()) {
        m_keys.erase(m_keys.begin() + pos);
        for (Page& page : m_pages) {
            if (pos < page.first)
                --page.first;
            else if (pos < page.first + page.count)
                --page.count;
        }
    }
    return row;
}

// An edit in progress and changes still in the cache are discarded, not written. Whoever wants to
// keep them must post and apply before closing.
void Query::close() {
    if (!isActive())
        return;
    if (beforeClose)
        beforeClose(*this);
    m_rows.clear();
    m_keys.clear();
    m_pages.clear();
    m_deleted.clear();
    m_changes.clear();
    m_fields.clear();
    m_buffer.clear();
    m_largeModified.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_modified = false;
    m_state = DataSetState::Inactive;
    notifyDataSet();
    notifyState();
    if (afterClose)
        afterClose(*this);
}

// Runs the statement for its effect only: rows, fields and state of the dataset stay as they are.
int Query::execSql() {
    return database().connection().execute(m_sql.text(), m_params);
}

Field* Query::findField(const QString& name) const {
    // Names are told apart without regard to case, and no two fields share one so (open makes them
    // unique): the name as written is looked for first, which is how it is almost always asked for and
    // costs a length check per field rather than a comparison of folded letters.
    for (const auto& f : m_fields)
        if (f->fieldName() == name)
            return f.get();
    for (const auto& f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& Query::fieldByName(const QString& name) const {
    if (Field* f = findField(name))
        return *f;
    throw DataSetError(QStringLiteral("Campo \"%1\" não encontrado em \"%2\".").arg(name, m_name));
}

QList<Field*> Query::fieldList() const {
    QList<Field*> list;
    list.reserve(qsizetype(m_fields.size()));
    for (const auto& f : m_fields)
        list << f.get();
    return list;
}

void Query::endScroll() {
    // Done before anyone is told, so that handlers and sources find the row already read, and a
    // read error comes out before them.
    holdCurrent();
    notifyScroll();
    if (afterScroll)
        afterScroll(*this);
}

void Query::scrollTo(int row) {
    if (beforeScroll)
        beforeScroll(*this);
    m_current = row;
    // Both flags are cleared even when the target is the first or last row; only first, last and
    // moveBy set them on a filled list.
    m_bof = m_eof = false;
    endScroll();
}

void Query::setRecNo(int recNo) {
    checkBrowseMode();
    if (m_rows.empty())
        return;
    // Record numbers count from 1. With 10 records, 0 leads to the first row and 25 to the last.
    scrollTo(std::clamp(recNo, 1, recordCount()) - 1);
}

void Query::first() {
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    // An empty list has no current row (-1) and is at its beginning and its end at once.
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    endScroll();
}

void Query::last() {
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    m_current = recordCount() - 1;
    m_eof = true;
    m_bof = m_rows.empty();
    endScroll();
}

int Query::moveBy(int distance) {
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    const int from = m_current;
    if (m_rows.empty()) {
        m_bof = m_eof = true;
    } else {
        // From row 3 of 5 rows (0 to 4), a distance of 4 aims at 7, stops at 4, sets m_eof and
        // returns 1. Landing exactly on row 4 leaves m_eof false, so a loop of next() still sees
        // the last row before it ends.
        const int target = m_current + distance;
        m_current = std::clamp(target, 0, recordCount() - 1);
        m_eof = distance > 0 && target > recordCount() - 1;
        m_bof = distance < 0 && target < 0;
    }
    endScroll();
    return m_current - from;
}

void Query::next() {
    moveBy(1);
}

void Query::prior() {
    moveBy(-1);
}

// Searches from the first row, wherever the current one is, and moves only on a match. Several
// fields are separated by semicolons and need as many values in a list.
bool Query::locate(const QString& keyFields, const QVariant& values, LocateOptions options) {
    checkBrowseMode();
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QList<Field*> fields;
    for (const QString& n : names)
        fields << &fieldByName(n.trimmed());
    const QVariantList wanted =
        values.typeId() == QMetaType::QVariantList ? values.toList() : QVariantList{values};
    if (wanted.size() != fields.size())
        throw DataSetError(QStringLiteral("Localização em \"%1\": %2 campos e %3 valores.")
                               .arg(m_name)
                               .arg(fields.size())
                               .arg(wanted.size()));
    // With a row window this walk reads page after page from the database until a row matches,
    // releasing older pages on the way.
    for (int r = 0; r < recordCount(); ++r) {
        bool all = true;
        for (int k = 0; k < fields.size() && all; ++k)
            all = sameValue(*fields[k], rowAt(r).values[fields[k]->index()], wanted[k], options);
        if (all) {
            scrollTo(r);
            return true;
        }
    }
    return false;
}

void Query::append() {
    checkBrowseMode();
    checkCanModify();
    if (beforeInsert)
        beforeInsert(*this);
    startInsert(true);
}

void Query::insert() {
    checkBrowseMode();
    checkCanModify();
    if (beforeInsert)
        beforeInsert(*this);
    startInsert(false);
}

// In a list of 5 with row 2 current, insert puts the new row at 2 and pushes the old one to 3,
// while append puts it at 5. The old position is remembered for cancel.
void Query::startInsert(bool atEnd) {
    auto row = std::make_unique<Row>();
    row->values = QVector<QVariant>(fieldCount());
    row->original = row->values;
    const int pos = atEnd || m_current < 0 ? recordCount() : m_current;
    m_beforeInsert = m_current;
    insertRow(pos, std::move(row));
    m_current = pos;
    m_buffer = m_rows[size_t(pos)]->values;
    m_largeModified = QVector<bool>(fieldCount(), false);
    m_bof = m_eof = false;
    // Sources are told of the row before the state, so the row exists for them when they see
    // insert mode.
    m_state = DataSetState::Insert;
    notifyRowInserted(pos);
    notifyState();
    notifyScroll();
    try {
        if (onNewRecord)
            onNewRecord(*this);
        // Defaults set by onNewRecord do not count as input, so a new row nobody touched is still
        // cancelled by checkBrowseMode.
        m_modified = false;
        if (afterInsert)
            afterInsert(*this);
        if (afterScroll)
            afterScroll(*this);
    } catch (...) {
        // A new row whose preparation failed (a missing sequence, say) is not left half made.
        cancel();
        throw;
    }
}

void Query::edit() {
    checkActive();
    if (isEditing())
        return;
    if (m_rows.empty()) {
        // Editing an empty list starts a new row, as the platform always did.
        insert();
        return;
    }
    checkCanModify();
    if (beforeEdit)
        beforeEdit(*this);
    // Edits work on this copy; the row keeps its values until post, so cancel has only to drop the
    // buffer.
    m_buffer = rowAt(m_current).values;
    m_largeModified = QVector<bool>(fieldCount(), false);
    m_modified = false;
    setState(DataSetState::Edit);
    if (afterEdit)
        afterEdit(*this);
}

// The list holds plain pointers to rows owned by m_rows or m_deleted, and each row at most once.
// The rows live behind unique_ptr, so the pointers survive any shift of positions.
void Query::markPending(Row* row) {
    if (row->pending)
        return;
    row->pending = true;
    m_changes.append(row);
}

void Query::writeImmediately(Row& row, UpdateKind kind, const QVector<QVariant>& values) {
    m_updateObject->apply(*this, kind, values, row.original);
}

void Query::post() {
    checkActive();
    if (!isEditing())
        return;
    notifyUpdateData();
    if (beforePost)
        beforePost(*this);
    Row& row = rowAt(m_current);
    const bool inserting = m_state == DataSetState::Insert;
    if (m_cachedUpdates) {
        // A row inserted and then edited before it was written keeps the status Inserted, so one
        // insert with the final values is sent.
        if (inserting) {
            row.status = RowStatus::Inserted;
        } else if (row.applied) {
            // Already written but not yet committed to the cache: what was written is the new old value.
            row.original = row.values;
            row.status = RowStatus::Modified;
        } else if (row.status == RowStatus::Unmodified) {
            row.status = RowStatus::Modified;
        }
        // Cleared so that the next applyUpdates writes the row, even if an earlier version was
        // already written.
        row.applied = false;
        row.values = m_buffer;
        markPending(&row);
    } else {
        checkCanModify();
        // Written at once; on failure the row stays in its state with what was typed.
        writeImmediately(row, inserting ? UpdateKind::Insert : UpdateKind::Modify, m_buffer);
        // The database has taken the values, so they also become the old values for the next
        // change.
        row.values = m_buffer;
        row.original = m_buffer;
    }
    m_buffer.clear();
    m_largeModified.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    notifyData(-1);
    if (afterPost)
        afterPost(*this);
}

// Does nothing outside an edit or insert, which lets other methods call it without checking.
void Query::cancel() {
    if (!isEditing())
        return;
    if (beforeCancel)
        beforeCancel(*this);
    if (m_state == DataSetState::Insert) {
        const int pos = m_current;
        takeRow(pos);
        notifyRowRemoved(pos);
        // The row current before the insert becomes current again. If there was none, -1 is raised
        // to 0 as long as rows exist.
        m_current = m_rows.empty() ? -1 : std::clamp(m_beforeInsert, 0, recordCount() - 1);
        m_eof = m_rows.empty();
        m_bof = m_rows.empty();
    }
    m_buffer.clear();
    m_largeModified.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    notifyScroll();
    if (afterCancel)
        afterCancel(*this);
}

void Query::deleteRecord() {
    checkActive();
    // A row still being inserted is not in the database, so deleting it means only giving it up.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_rows.empty())
        throw DataSetError(QStringLiteral("Não há registro para excluir em \"%1\".").arg(m_name));
    checkCanModify();
    cancel();
    if (beforeDelete)
        beforeDelete(*this);
    const int pos = m_current;
    Row* row = &rowAt(pos);
    if (m_cachedUpdates) {
        // Inserted but never written, the row leaves no trace. It must leave m_changes before
        // takeRow destroys it.
        if (row->status == RowStatus::Inserted && !row->applied) {
            m_changes.removeAll(row);
            takeRow(pos);
        } else {
            row->status = RowStatus::Deleted;
            row->applied = false;
            // The position is kept so that cancelUpdates can put the row back where it was.
            row->deletedAt = pos;
            markPending(row);
            // Ownership moves to m_deleted, which keeps the pointer in m_changes valid until the
            // deletion is committed or undone.
            m_deleted.push_back(takeRow(pos));
        }
    } else {
        // Written before the row is taken out, so a failed delete leaves it in the list.
        m_updateObject->apply(*this, UpdateKind::Delete, row->values, row->original);
        takeRow(pos);
    }
    // The following record slides into the freed place and becomes current. Deleting row 4 of 5
    // leaves 4 rows, so row 3 is taken instead.
    m_current = m_rows.empty() ? -1 : std::min(pos, recordCount() - 1);
    m_eof = m_rows.empty();
    m_bof = m_rows.empty();
    notifyRowRemoved(pos);
    if (afterDelete)
        afterDelete(*this);
    endScroll();
}

void Query::setCachedUpdates(bool cached) {
    if (cached == m_cachedUpdates)
        return;
    // Pending changes exist only in the cache, and without it nothing would write them later.
    if (!cached && updatesPending())
        throw DataSetError(
            QStringLiteral("\"%1\" tem alterações pendentes; grave-as ou descarte-as antes.").arg(m_name));
    m_cachedUpdates = cached;
}

void Query::applyUpdates() {
    checkBrowseMode();
    if (m_changes.isEmpty())
        return;
    if (!m_updateObject)
        throw DataSetError(QStringLiteral("\"%1\" não tem instruções de gravação.").arg(m_name));
    Database& db = database();
    // Works on a copy, so the loop is not disturbed if the list changes while a row is being
    // written.
    const QList<Row*> changes = m_changes;
    for (Row* row : changes) {
        // Rows written by an earlier call are skipped, so after a failure a new call goes on with
        // the row that failed.
        if (row->applied)
            continue;
        const UpdateKind kind = row->status == RowStatus::Inserted  ? UpdateKind::Insert
                                : row->status == RowStatus::Deleted ? UpdateKind::Delete
                                                                    : UpdateKind::Modify;
        m_updateObject->apply(*this, kind, row->values, row->original);
        // Set only after the write succeeded. The transaction's serial lets transactionEnded find
        // the row if the write is rolled back.
        row->applied = true;
        row->appliedIn = db.currentTransaction();
    }
}

// Settles only what was written: those rows become unmodified with their present values as old
// ones, and the others stay queued.
void Query::commitUpdates() {
    QList<Row*> kept;
    for (Row* row : std::as_const(m_changes)) {
        if (!row->applied) {
            kept << row;
            continue;
        }
        row->pending = false;
        row->applied = false;
        row->appliedIn = 0;
        if (row->status == RowStatus::Deleted) {
            // This destroys the row, so nothing below may touch it.
            std::erase_if(m_deleted, [row](const std::unique_ptr<Row>& r) { return r.get() == row; });
            continue;
        }
        row->status = RowStatus::Unmodified;
        row->original = row->values;
    }
    m_changes = kept;
}

// Empties the list of settled rows and keeps those whose changes are still open. The last row kept
// becomes current, or none.
void Query::releaseWrittenRecords() {
    checkActive();
    if (isEditing())
        throw DataSetError(
            QStringLiteral("\"%1\" está em edição: os registros gravados não podem ser liberados.")
                .arg(m_name));
    // A row the window does not hold is written too.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row* r = m_rows[i].get();
        if (!r || (r->status == RowStatus::Unmodified && !r->pending && !r->applied))
            continue;
        // Kept rows close up towards the front in their order: of unmodified, modified,
        // unmodified, inserted, the second and fourth end at 0 and 1. Their keys move with them.
        m_rows[kept] = std::move(m_rows[i]);
        if (windowed())
            m_keys[kept] = m_keys[i];
        ++kept;
    }
    m_rows.resize(kept);
    if (windowed())
        m_keys.resize(kept);
    // The listed pages refer to positions from before the rows closed up.
    m_pages.clear();
    m_current = int(m_rows.size()) - 1;
    m_bof = m_rows.empty();
    m_eof = m_rows.empty();
    notifyDataSet();
}

void Query::cancelUpdates() {
    if (!isActive())
        return;
    cancel();
    // Goes from the last queued change to the first, so that positions fit again. From A B C D, B
    // and then C are deleted, both at 1; going back, C returns to 1, then B to 1, which gives A B
    // C D.
    for (int i = int(m_changes.size()) - 1; i >= 0; --i) {
        Row* row = m_changes[i];
        switch (row->status) {
        case RowStatus::Inserted: {
            const auto it = std::find_if(m_rows.begin(), m_rows.end(),
                                         [row](const std::unique_ptr<Row>& r) { return r.get() == row; });
            // The row is destroyed here, hence the `continue`, which skips the resetting below.
            if (it != m_rows.end())
                takeRow(int(it - m_rows.begin()));
            continue;
        }
        case RowStatus::Modified:
            row->values = row->original;
            break;
        case RowStatus::Deleted: {
            auto it = std::find_if(m_deleted.begin(), m_deleted.end(),
                                   [row](const std::unique_ptr<Row>& r) { return r.get() == row; });
            if (it != m_deleted.end()) {
                // Clamped because the list may have become shorter than it was at the deletion.
                const int at = std::clamp(row->deletedAt, 0, recordCount());
                insertRow(at, std::move(*it));
                m_deleted.erase(it);
                row->values = row->original;
            }
            break;
        }
        case RowStatus::Unmodified:
            break;
        }
        row->status = RowStatus::Unmodified;
        row->applied = false;
        row->appliedIn = 0;
        row->pending = false;
        row->deletedAt = -1;
    }
    m_changes.clear();
    m_current = m_rows.empty() ? -1 : std::clamp(m_current, 0, recordCount() - 1);
    m_eof = m_bof = m_rows.empty();
    holdCurrent();
    notifyDataSet();
    notifyScroll();
}

// Takes over the current record of `source`, matching fields by name; fields it lacks keep their
// values. An edit in progress is dropped.
void Query::refreshRecord(const Query& source) {
    checkActive();
    if (m_state == DataSetState::Insert)
        throw DataSetError(
            QStringLiteral("\"%1\" está incluindo um registro: ele não pode ser lido de novo.").arg(m_name));
    if (m_current < 0)
        throw DataSetError(QStringLiteral("Não há registro para ler de novo em \"%1\".").arg(m_name));
    if (!source.isActive() || source.currentRow() < 0)
        throw DataSetError(
            QStringLiteral("\"%1\" não tem registro para dar a \"%2\".").arg(source.name(), m_name));
    cancel();
    Row& row = rowAt(m_current);
    for (int i = 0; i < fieldCount(); ++i) {
        const Field* from = source.findField(field(i).fieldName());
        if (!from)
            continue;
        const QVariant value = source.fieldValue(from->index());
        row.values[i] = value.isNull() ? QVariant() : field(i).convert(value);
    }
    row.original = row.values;
    // What was read is the row as the database holds it: a change the record still carried is no longer
    // to be written.
    if (row.pending)
        m_changes.removeAll(&row);
    row.status = RowStatus::Unmodified;
    row.pending = false;
    row.applied = false;
    row.appliedIn = 0;
    notifyData(-1);
}

// Rows already written still count until commitUpdates takes them off the list.
bool Query::updatesPending() const {
    return !m_changes.isEmpty();
}

// Looks only at rows written in the transaction that ended. After a commit they stay marked as
// written until commitUpdates; after a rollback applyUpdates will write them again.
void Query::transactionEnded(quint64 serial, bool committed) {
    for (Row* row : std::as_const(m_changes)) {
        if (!row->applied || row->appliedIn != serial)
            continue;
        if (committed)
            row->appliedIn = 0;
        else
            row->applied = false; // undone with the transaction: it must be written again
    }
}

// The row being edited shows its buffer, not its stored values. A position out of range, or a row
// that could not be read, gives an invalid QVariant.
QVariant Query::valueAt(int row, int fieldIndex) const {
    if (row < 0 || row >= recordCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    if (row == m_current && isEditing())
        return m_buffer.value(fieldIndex);
    const Row* held = heldRow(row);
    return held ? held->values.value(fieldIndex) : QVariant();
}

QVariant Query::fieldValue(int index) const {
    if (isEditing())
        return m_buffer.value(index);
    if (m_current < 0)
        return {};
    const Row* held = heldRow(m_current);
    return held ? held->values.value(index) : QVariant();
}

// Gives the value from before the change, even during an edit, because the buffer never touches
// `original`.
QVariant Query::fieldOldValue(int index) const {
    if (m_current < 0)
        return {};
    const Row* held = heldRow(m_current);
    return held ? held->original.value(index) : QVariant();
}

// Tracked for large fields only; for any other field the answer is false even when its value was
// changed.
bool Query::fieldModified(int index) const {
    return isEditing() && m_largeModified.value(index);
}

// Stores the value as it comes, so the caller must already have converted it to the field's type
// and passed a valid index.
void Query::setFieldValue(int index, const QVariant& converted) {
    if (!isEditing())
        throw DataSetError(
            QStringLiteral("O conjunto de dados \"%1\" não está em modo de edição ou inclusão.").arg(m_name));
    m_buffer[index] = converted;
    if (field(index).isLarge())
        m_largeModified[index] = true;
    // Set even when the new value equals the old one, so such a record is posted rather than
    // cancelled.
    m_modified = true;
    notifyData(index);
}

void Query::addDataSource(DataSource* source) {
    if (!m_sources.contains(source))
        m_sources.append(source);
}

void Query::removeDataSource(DataSource* source) {
    m_sources.removeAll(source);
}

void Query::enableControls() {
    // Disabling nests: only the call that brings the counter back to zero notifies, and a surplus
    // call does nothing. The three signals make up for whatever was held back meanwhile.
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0) {
        notifyDataSet();
        notifyState();
        notifyScroll();
    }
}

void Query::notifyState() {
    if (m_controlsDisabled)
        return;
    // The loop runs over a copy, as in the other notify methods, since a handler may attach or
    // detach a source.
    for (DataSource* s : QList<DataSource*>(m_sources))
        emit s->stateChanged();
}

void Query::notifyData(int fieldIndex) {
    if (m_controlsDisabled)
        return;
    for (DataSource* s : QList<DataSource*>(m_sources))
        emit s->dataChanged(fieldIndex);
}

void Query::notifyScroll() {
    if (m_controlsDisabled)
        return;
    for (DataSource* s : QList<DataSource*>(m_sources))
        emit s->scrolled();
}

void Query::notifyDataSet() {
    if (m_controlsDisabled)
        return;
    for (DataSource* s : QList<DataSource*>(m_sources))
        emit s->dataSetChanged();
}

void Query::notifyRowInserted(int row) {
    if (m_controlsDisabled)
        return;
    for (DataSource* s : QList<DataSource*>(m_sources))
        emit s->rowInserted(row);
}

void Query::notifyRowRemoved(int row) {
    if (m_controlsDisabled)
        return;
    for (DataSource* s : QList<DataSource*>(m_sources))
        emit s->rowRemoved(row);
}

// Sent even while controls are disabled: it collects typed input rather than refreshing the
// display, and a post without it could miss that input.
void Query::notifyUpdateData() {
    for (DataSource* s : QList<DataSource*>(m_sources))
        emit s->updateData();
}

} // namespace platform::db
