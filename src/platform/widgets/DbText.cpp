/*
 * Shows a field of the current record as label text, which the link renews when the binding, the
 * record or the value changes.
 */
#include "DbText.h"

#include "FieldLink.h"
#include "platform/db/DataSource.h"

namespace platform::widgets {

DbText::DbText(QWidget* parent) : QLabel(parent), m_link(new FieldLink(this)) {
    // onUpdateData stays unset, since a label has no pending text to write.
    m_link->onRefresh = [this] { refresh(); };
}

DbText::~DbText() = default;

void DbText::setDataSource(db::DataSource* source) {
    m_link->setDataSource(source);
}

db::DataSource* DbText::dataSource() const {
    return m_link->dataSource();
}

void DbText::setDataField(const QString& fieldName) {
    m_link->setFieldName(fieldName);
}

QString DbText::dataField() const {
    return m_link->fieldName();
}

db::Field* DbText::field() const {
    return m_link->field();
}

void DbText::refresh() {
    db::Field* f = m_link->field();
    setText(f ? f->asString() : QString());
}

} // namespace platform::widgets
