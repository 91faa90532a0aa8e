/*
 * Binds a control to one field of a DataSource's dataset and turns the source's signals into two
 * callbacks, one to show the value and one to write pending text. The field is looked up by name
 * on each request, not stored, so a reopened dataset leaves no stale pointer here.
 */
#include "FieldLink.h"

#include "platform/db/DataSource.h"

namespace platform::widgets {

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

FieldLink::~FieldLink() = default;

void FieldLink::setDataSource(db::DataSource* source) {
    if (m_source == source)
        return;
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    connectSource();
    // Also called when the source is now null, so that the control can stop showing the old value.
    if (onRefresh)
        onRefresh();
}

db::DataSource* FieldLink::dataSource() const {
    return m_source;
}

void FieldLink::setFieldName(const QString& fieldName) {
    m_fieldName = fieldName;
    if (onRefresh)
        onRefresh();
}

void FieldLink::connectSource() {
    if (!m_source)
        return;
    auto refresh = [this] {
        if (onRefresh)
            onRefresh();
    };
    // A change of another field leaves this control alone, so text typed here and not yet written survives
    // a neighbour's change. The state alone is no reason either: going into edit must keep what is typed.
    m_connections << connect(m_source, &db::DataSource::dataChanged, this,
                             [this, refresh](int fieldIndex) {
                                 db::Field* f = field();
                                 // A negative index means the whole record. For a control on field
                                 // 3, a change of 5 is ignored, while 3 and -1 refresh it.
                                 if (fieldIndex < 0 || !f || f->index() == fieldIndex)
                                     refresh();
                             })
                  << connect(m_source, &db::DataSource::scrolled, this, refresh)
                  << connect(m_source, &db::DataSource::dataSetChanged, this, refresh)
                  << connect(m_source, &db::DataSource::updateData, this, [this] {
                         if (onUpdateData)
                             onUpdateData();
                     });
}

db::Field* FieldLink::field() const {
    if (!m_source || m_fieldName.isEmpty())
        return nullptr;
    db::Query* q = m_source->dataSet();
    // A closed dataset counts as having no field, so controls need just one null check.
    if (!q || !q->isActive())
        return nullptr;
    return q->findField(m_fieldName);
}

bool FieldLink::canModify() const {
    return field() != nullptr;
}

void FieldLink::edit() {
    db::Query* q = m_source ? m_source->dataSet() : nullptr;
    // A dataset already in edit is left as it is, so callers may call this before each write.
    if (q && q->isActive() && !q->isEditing())
        q->edit();
}

} // namespace platform::widgets
