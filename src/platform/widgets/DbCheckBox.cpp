/*
 * Keeps a check box and a database field in step through a FieldLink. refresh() carries the
 * field's text to the box, while a click marks the box modified and lets updateRecord() write back
 * the checked or unchecked text. m_refreshing stops the two directions from setting each other
 * off.
 */
#include "DbCheckBox.h"

#include "Application.h"
#include "FieldLink.h"
#include "platform/db/DataSource.h"

namespace platform::widgets {

DbCheckBox::DbCheckBox(QWidget* parent) : QCheckBox(parent), m_link(new FieldLink(this)) {
    m_link->onRefresh = [this] { refresh(); };
    m_link->onUpdateData = [this] { guarded(this, [this] { updateRecord(); }); };
    // A click is a complete change: it goes into the field at once.
    connect(this, &QCheckBox::clicked, this, [this] {
        if (m_refreshing || !m_link->field())
            return;
        m_modified = true;
        bool ok = false;
        guarded(this, [&] {
            updateRecord();
            ok = true;
        });
        // guarded() swallows the exception after reporting it, so ok stays false and the box
        // returns to the field's value.
        if (!ok)
            refresh();
    });
}

DbCheckBox::~DbCheckBox() = default;

void DbCheckBox::setDataSource(db::DataSource* source) {
    m_link->setDataSource(source);
}

db::DataSource* DbCheckBox::dataSource() const {
    return m_link->dataSource();
}

void DbCheckBox::setDataField(const QString& fieldName) {
    m_link->setFieldName(fieldName);
}

QString DbCheckBox::dataField() const {
    return m_link->fieldName();
}

db::Field* DbCheckBox::field() const {
    return m_link->field();
}

void DbCheckBox::refresh() {
    if (m_refreshing)
        return;
    m_refreshing = true;
    db::Field* f = m_link->field();
    setChecked(f && f->asString().compare(m_valueChecked, Qt::CaseInsensitive) == 0);
    m_modified = false;
    m_refreshing = false;
}

void DbCheckBox::updateRecord() {
    if (!m_modified)
        return;
    db::Field* f = m_link->field();
    if (!f)
        return;
    // Read before edit(), so that a refresh during that call cannot lose the user's choice.
    const bool checked = isChecked();
    m_link->edit();
    m_modified = false;
    m_refreshing = true;
    try {
        f->setAsString(checked ? m_valueChecked : m_valueUnchecked);
    } catch (...) {
        // Left set, the flag would block later refreshes and clicks.
        m_refreshing = false;
        throw;
    }
    m_refreshing = false;
    setChecked(checked);
}

} // namespace platform::widgets
