/*
 * Fills a combo box from one dataset and writes the chosen key into a field of another. m_key
 * holds the choice and the selected item is derived from it, so the key survives a reload of the
 * list, even when no item matches it. A user's choice goes into m_key, out through the signal and
 * then through updateRecord into the bound field; changes of the record come back through the link
 * to refresh. While m_refreshing is set, refresh does nothing, so code can change the combo or the
 * dataset without being called back halfway.
 */
#include "DbLookupCombo.h"

#include "Application.h"
#include "FieldLink.h"
#include "platform/db/DataSource.h"

namespace platform::widgets {

namespace {

// Null matches only null. Numeric forms are compared as numbers, so 7 matches the text "007",
// while "A7" is compared as text.
bool sameKey(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // Keys come as numbers from one dataset and as text from another (a code typed in a box).
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA);
    const double db = b.toDouble(&okB);
    if (okA && okB)
        return da == db;
    return a.toString() == b.toString();
}

} // namespace

DbLookupCombo::DbLookupCombo(QWidget* parent) : QComboBox(parent), m_link(new FieldLink(this)) {
    setEditable(false);
    m_link->onRefresh = [this] { refresh(); };
    m_link->onUpdateData = [this] { guarded(this, [this] { updateRecord(); }); };
    // Qt sends activated for a choice of the user, not for setCurrentIndex.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_refreshing)
            return;
        m_key = itemData(index);
        emit keyValueChanged(m_key);
        if (!m_link->field())
            return;
        bool ok = false;
        guarded(this, [&] {
            updateRecord();
            ok = true;
        });
        // The write failed, so m_key goes back to the field's value and the box shows that again.
        if (!ok)
            refresh();
    });
}

DbLookupCombo::~DbLookupCombo() = default;

void DbLookupCombo::setDataSource(db::DataSource* source) {
    m_link->setDataSource(source);
}

db::DataSource* DbLookupCombo::dataSource() const {
    return m_link->dataSource();
}

void DbLookupCombo::setDataField(const QString& fieldName) {
    m_link->setFieldName(fieldName);
}

QString DbLookupCombo::dataField() const {
    return m_link->fieldName();
}

db::Field* DbLookupCombo::field() const {
    return m_link->field();
}

void DbLookupCombo::setListSource(db::DataSource* source) {
    if (m_listSource == source)
        return;
    for (const auto& c : std::as_const(m_listConnections))
        disconnect(c);
    m_listConnections.clear();
    m_listSource = source;
    if (source) {
        // The list is read whole; only a reopened or reshaped list calls for reading it again.
        m_listConnections << connect(source, &db::DataSource::dataSetChanged, this, [this] { reloadList(); })
                          << connect(source, &db::DataSource::rowInserted, this, [this] { reloadList(); })
                          << connect(source, &db::DataSource::rowRemoved, this, [this] { reloadList(); });
    }
    reloadList();
}

db::DataSource* DbLookupCombo::listSource() const {
    return m_listSource;
}

void DbLookupCombo::setKeyField(const QString& fieldName) {
    m_keyField = fieldName;
    reloadList();
}

void DbLookupCombo::setListField(const QString& fieldName) {
    m_listField = fieldName;
    reloadList();
}

void DbLookupCombo::reloadList() {
    m_refreshing = true;
    // Clearing also loses the selection, but m_key is left alone and gives it back below.
    clear();
    db::Query* q = m_listSource ? m_listSource->dataSet() : nullptr;
    db::Field* key = q && q->isActive() ? q->findField(m_keyField) : nullptr;
    // Without a list field the keys themselves are shown. If either field is missing, the list
    // stays empty.
    db::Field* list =
        q && q->isActive() ? q->findField(m_listField.isEmpty() ? m_keyField : m_listField) : nullptr;
    if (key && list) {
        const int rows = q->recordCount();
        for (int r = 0; r < rows; ++r) {
            const QVariant k = q->valueAt(r, key->index());
            addItem(db::Field::toText(q->valueAt(r, list->index()), list->kind()), k);
        }
    }
    // Needed even when no key is set: adding to an empty combo selects its first item, and -1
    // takes that back.
    setCurrentIndex(indexOfKey(m_key));
    m_refreshing = false;
}

int DbLookupCombo::indexOfKey(const QVariant& key) const {
    if (key.isNull())
        return -1;
    for (int i = 0; i < count(); ++i)
        if (sameKey(itemData(i), key))
            return i;
    return -1;
}

QVariant DbLookupCombo::keyValue() const {
    return m_key;
}

// Does not write to the bound field. The key gets there if updateRecord runs before the next
// refresh replaces it.
void DbLookupCombo::setKeyValue(const QVariant& key) {
    m_key = key;
    m_refreshing = true;
    setCurrentIndex(indexOfKey(key));
    m_refreshing = false;
    emit keyValueChanged(m_key);
}

void DbLookupCombo::refresh() {
    if (m_refreshing)
        return;
    db::Field* f = m_link->field();
    if (!m_link->dataSource() || m_link->fieldName().isEmpty())
        return; // unbound: the key is the combo's own
    // Bound to a closed dataset or a missing field, the combo shows no choice.
    m_key = f ? f->value() : QVariant();
    m_refreshing = true;
    setCurrentIndex(indexOfKey(m_key));
    m_refreshing = false;
}

void DbLookupCombo::updateRecord() {
    if (!m_link->field())
        return;
    const QVariant key = m_key;
    db::Field* f = m_link->field();
    // An equal key must not put the dataset into edit.
    if (sameKey(f->value(), key))
        return;
    m_refreshing = true;
    try {
        m_link->edit();
        // The field is looked up again, because the pointer from before going into edit may no
        // longer hold.
        if (db::Field* target = m_link->field())
            target->setValue(key);
    } catch (...) {
        // Left set, the flag would turn off every later refresh.
        m_refreshing = false;
        throw;
    }
    m_refreshing = false;
}

} // namespace platform::widgets
