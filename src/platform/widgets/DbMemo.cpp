/*
 * Ties a text editor to a field of the current record. Typing puts the dataset into edit and marks
 * the text as modified; updateRecord carries it to the field when the box loses focus or the link
 * asks for pending text. refresh goes the other way and clears the mark. m_refreshing tells text
 * set by code from text typed by the user.
 */
#include "DbMemo.h"

#include "Application.h"
#include "FieldLink.h"
#include "platform/db/DataSource.h"

namespace platform::widgets {

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent), m_link(new FieldLink(this)) {
    m_link->onRefresh = [this] { refresh(); };
    m_link->onUpdateData = [this] { guarded(this, [this] { updateRecord(); }); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_refreshing || isReadOnly())
            return;
        db::Field* f = m_link->field();
        if (!f)
            return;
        if (!f->dataSet().isEditing()) {
            // Going into edit can refresh this box and overwrite the first keystroke, so text and
            // caret are kept to be put back.
            const QString typed = toPlainText();
            const QTextCursor cursor = textCursor();
            const int position = cursor.position();
            bool ok = false;
            guarded(this, [&] {
                m_link->edit();
                ok = true;
            });
            if (!ok) {
                // The dataset refused to go into edit: the typed text gives way to the stored one.
                refresh();
                return;
            }
            if (toPlainText() != typed) {
                m_refreshing = true;
                setPlainText(typed);
                QTextCursor c = textCursor();
                // setPlainText sends the caret to the start, so it is restored, at most to the end
                // of the text.
                c.setPosition(std::min<int>(position, int(typed.size())));
                setTextCursor(c);
                m_refreshing = false;
            }
        }
        m_modified = true;
    });
}

DbMemo::~DbMemo() = default;

void DbMemo::setDataSource(db::DataSource* source) {
    m_link->setDataSource(source);
}

db::DataSource* DbMemo::dataSource() const {
    return m_link->dataSource();
}

void DbMemo::setDataField(const QString& fieldName) {
    m_link->setFieldName(fieldName);
}

QString DbMemo::dataField() const {
    return m_link->fieldName();
}

db::Field* DbMemo::field() const {
    return m_link->field();
}

void DbMemo::refresh() {
    if (m_refreshing)
        return;
    m_refreshing = true;
    db::Field* f = m_link->field();
    const QString text = f ? f->asString() : QString();
    // Setting equal text would lose the caret and the undo history for nothing.
    if (toPlainText() != text)
        setPlainText(text);
    m_modified = false;
    m_refreshing = false;
}

void DbMemo::updateRecord() {
    // Merely passing through the box must not start an edit.
    if (!m_modified || !m_link->field())
        return;
    // Going into edit (into insert, on an empty list) refreshes the controls: the text is taken first, and
    // the field's own change signal must not rewrite it either.
    const QString typed = toPlainText();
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
    // Has to be cleared first, since refresh returns at once while it is set.
    m_refreshing = false;
    // Shown as stored (a number typed as "1,50" reads "1,5").
    refresh();
}

void DbMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    guarded(this, [this] { updateRecord(); });
}

} // namespace platform::widgets
