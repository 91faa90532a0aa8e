#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace platform::db {

class Query;

enum class FieldKind { Number, Text, DateTime, LargeText, Bytes };

// One column of a dataset, seen on its current record. Values are kept in the field's kind: numbers as
// double (a whole number a double would change as a 64-bit integer, and a number of more digits than either
// keeps as an ExactDecimal), texts as QString, date-times as QDateTime, large texts as QString, bytes as
// QByteArray; null is an invalid QVariant. Conversions between text, numbers and date-times follow the
// regional settings.
class Field {
public:
    Field(Query* dataSet, int index, const QString& name, FieldKind kind, int size);

    Query& dataSet() const { return *m_dataSet; }
    int index() const { return m_index; }
    const QString& fieldName() const { return m_name; }
    FieldKind kind() const { return m_kind; }
    // Declared width of a text column (VARCHAR2(n)); 0 when unknown.
    int size() const { return m_size; }
    bool isLarge() const { return m_kind == FieldKind::LargeText || m_kind == FieldKind::Bytes; }

    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    QVariant value() const;
    // The value as fetched, or as it was when the dataset's changes were last committed.
    QVariant oldValue() const;
    bool isNull() const { return value().isNull(); }

    QString asString() const;
    double asFloat() const;
    qint64 asInteger() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;
    QByteArray asBytes() const;

    // The dataset must be in edit or insert state. An empty text stores null.
    void setValue(const QVariant& value);
    void setAsString(const QString& value);
    void setAsFloat(double value);
    void setAsInteger(qint64 value);
    void setAsDateTime(const QDateTime& value);
    void clear() { setValue(QVariant()); }

    // Large fields: whether the value was changed on the record being edited.
    bool isModified() const;

    // Converts `value` to this field's kind; raises a DataSetError when it does not convert.
    QVariant convert(const QVariant& value) const;
    // Text of any value of this field's kind.
    static QString toText(const QVariant& value, FieldKind kind);
    static FieldKind kindFromDeclaredType(const QString& declaredType, int* size = nullptr);

private:
    Query* m_dataSet;
    int m_index;
    QString m_name;
    FieldKind m_kind;
    int m_size;
    QString m_displayLabel;
    bool m_visible = true;
};

} // namespace platform::db
