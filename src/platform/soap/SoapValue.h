#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace platform::soap {

// A value handed to a request: a plain value, a structure of named members, or a list of values.
class SoapValue {
public:
    enum class Kind { Plain, Structure, List };

    SoapValue() = default; // a null plain value
    // Plain values convert implicitly so that argument lists read as the call they describe.
    SoapValue(const QVariant& value) : m_plain(value) {}
    SoapValue(const QString& text) : m_plain(text) {}
    SoapValue(const char* text) : m_plain(QString::fromUtf8(text)) {}
    SoapValue(int number) : m_plain(number) {}
    SoapValue(qint64 number) : m_plain(number) {}
    SoapValue(double number) : m_plain(number) {}
    SoapValue(bool flag) : m_plain(flag) {}

    static SoapValue structure(const QList<QPair<QString, SoapValue>>& members) {
        SoapValue v;
        v.m_kind = Kind::Structure;
        v.m_members = members;
        return v;
    }
    static SoapValue list(const QList<SoapValue>& items) {
        SoapValue v;
        v.m_kind = Kind::List;
        v.m_items = items;
        return v;
    }

    Kind kind() const { return m_kind; }
    const QVariant& plain() const { return m_plain; }
    const QList<QPair<QString, SoapValue>>& members() const { return m_members; }
    const QList<SoapValue>& items() const { return m_items; }
    // The member of that name; nullptr when the structure has none.
    const SoapValue* member(const QString& name) const {
        for (const auto& [n, v] : m_members)
            if (n == name)
                return &v;
        return nullptr;
    }

private:
    Kind m_kind = Kind::Plain;
    QVariant m_plain;
    QList<QPair<QString, SoapValue>> m_members;
    QList<SoapValue> m_items;
};

} // namespace platform::soap
