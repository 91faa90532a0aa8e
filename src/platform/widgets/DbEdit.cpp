#include "DbEdit.h"

#include "Application.h"
#include "FieldLink.h"
#include "platform/db/DataSource.h"

#include <QFocusEvent>

namespace platform::widgets {

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent), m_link(new FieldLink(this)) {
    m_link->onRefresh = [this] { refresh(); };
    m_link->onUpdateData = [this] { guarded(this, [this] { updateRecord(); }); };
    connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
        if (m_refreshing)
            return;
        db::Field* f = m_link->field();
        if (!f)
            return;
        if (!f->dataSet().isEditing()) {
            // Typing starts editing the record, as in every data screen of the system. Going into edit (or
            // into insert, on an empty list) refreshes the controls; what was typed must survive that.
            const int cursor = cursorPosition();
            bool ok = false;
            guarded(this, [&] {
                m_link->edit();
                ok = true;
            });
            if (!ok) {
                refresh();
                return;
            }
            m_refreshing = true;
            setText(typed);
            setCursorPosition(cursor);
            m_refreshing = false;
        }
        m_modified = true;
    });
}

DbEdit::~DbEdit() = default;

void DbEdit::setDataSource(db::DataSource* source) {
    m_link->setDataSource(source);
}

db::DataSource* DbEdit::dataSource() const {
    return m_link->dataSource();
}

void DbEdit::setDataField(const QString& fieldName) {
    m_link->setFieldName(fieldName);
}

QString DbEdit::dataField() const {
    return m_link->fieldName();
}

db::Field* DbEdit::field() const {
    return m_link->field();
}

void DbEdit::refresh() {
    if (m_refreshing)
        return;
    m_refreshing = true;
    db::Field* f = m_link->field();
    setText(f ? f->asString() : QString());
    if (f && f->size() > 0)
        setMaxLength(f->size());
    m_modified = false;
    m_refreshing = false;
}

void DbEdit::updateRecord() {
    if (!m_modified || !m_link->field())
        return;
    // Going into edit (into insert, on an empty list) refreshes the controls: the text is taken first, and
    // the field's own change signal must not rewrite it either.
    const QString typed = text();
    m_refreshing = true;
    try {
        m_link->edit();
        if (db::Field* f = m_link->field())
            f->setAsString(typed);
    } catch (...) {
        m_refreshing = false;
        // Still pending: what was typed is kept for the user to correct.
        throw;
    }
    m_refreshing = false;
    // Shown as stored (a number typed as "1,50" reads "1,5").
    refresh();
}

void DbEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Leaving the field is moving to another control of the same window. Focus that goes to another window
    // (a message box, a closed form) or to a pop-up menu comes back here: no exit for that, or a field's
    // check would run again each time a box is shown.
    const bool leftTheField =
        event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    guarded(this, [this, leftTheField] {
        updateRecord();
        if (leftTheField && onExit)
            onExit();
    });
}

} // namespace platform::widgets
