#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QIODevice;

namespace platform::db {

enum class ParamKind { Unknown, Number, Text, DateTime, LargeText, Bytes };

// The kind a value of this type binds as: numbers and Booleans as numbers, dates as date-times, byte
// arrays as bytes, anything else as text.
ParamKind paramKindOf(const QVariant& value);

// A statement parameter (`:NAME` or `:1`) with its kind and value. An empty text is bound as null,
// as Oracle treats it.
class Param {
public:
    explicit Param(const QString& name = {}) : m_name(name) {}

    const QString& name() const { return m_name; }
    ParamKind kind() const { return m_kind; }
    void setKind(ParamKind kind) { m_kind = kind; }
    const QVariant& value() const { return m_value; }
    bool isNull() const;

    void setAsFloat(double value);
    void setAsInteger(qint64 value);
    void setAsString(const QString& value);
    void setAsDateTime(const QDateTime& value);
    void setAsDate(const QDate& value);
    void setAsMemo(const QString& value);
    void setAsBytes(const QByteArray& value);
    // A large text (UTF-8) or bytes that the statement reads from `source` piece by piece while it runs, so
    // the value is never held whole: the device's whole content, from its first byte. The device must allow
    // seeking and stay open until the statement has run; an empty one binds null. Drivers write such a value
    // only into a column of an UPDATE's SET or an INSERT's VALUES.
    void setAsStream(std::shared_ptr<QIODevice> source, ParamKind kind = ParamKind::LargeText);
    // The device of setAsStream; null for any other value.
    QIODevice* stream() const { return m_stream.get(); }
    // Kind taken from the value's type (number, text, date-time, bytes); null keeps the kind.
    void setValue(const QVariant& value);
    void setValue(const QVariant& value, ParamKind kind);
    void clear();

    QString asString() const;
    double asFloat() const;

private:
    friend class ParamList;

    QString m_name;
    ParamKind m_kind = ParamKind::Unknown;
    QVariant m_value;
    std::shared_ptr<QIODevice> m_stream;
};

// The parameters of one statement, found by name without regard to case.
class ParamList {
public:
    ParamList() = default;
    ParamList(const ParamList& other);
    ParamList& operator=(const ParamList& other);
    ParamList(ParamList&&) noexcept = default;
    ParamList& operator=(ParamList&&) noexcept = default;

    int count() const { return int(m_params.size()); }
    bool isEmpty() const { return m_params.empty(); }
    Param& at(int index) { return *m_params[size_t(index)]; }
    const Param& at(int index) const { return *m_params[size_t(index)]; }

    Param& add(const QString& name);
    Param& add(const QString& name, const QVariant& value, ParamKind kind);
    Param* find(const QString& name);
    const Param* find(const QString& name) const;
    // Raises a DataSetError naming the parameter when there is none.
    Param& byName(const QString& name);
    void clear();

    // Rebuilds the list with `names` (duplicates once), keeping the kind and value of each name that
    // was already there.
    void reshape(const QStringList& names);

    // Names of the `:NAME` / `:1` parameters a statement uses, in order of first use, without the colon.
    // Literals and comments are not looked into.
    static QStringList namesInSql(const QString& sql);

private:
    std::vector<std::unique_ptr<Param>> m_params;
    QHash<QString, int> m_index; // upper-case name -> position
};

} // namespace platform::db
