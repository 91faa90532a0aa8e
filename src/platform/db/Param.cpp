/*
 * Holds the values bound to a statement's named parameters, and the list that finds them by name.
 * A Param has either a value or a stream: each setter drops the other one, and an empty text, byte
 * array or stream counts as null. The kind is kept beside the value, so a null still has a type to
 * be bound with. ParamList owns its parameters in order and maps upper-case names to their
 * positions; namesInSql() gathers the names a statement uses, and reshape() fits a list to such
 * names without losing values already given.
 */
#include "Param.h"

#include "DbError.h"
#include "ExactDecimal.h"
#include "RegionalSettings.h"
#include "SqlTokenizer.h"

#include <QIODevice>
#include <utility>

namespace platform::db {

bool Param::isNull() const {
    return m_stream ? m_stream->size() == 0 : m_value.isNull();
}

void Param::clear() {
    m_value = QVariant();
    m_stream.reset();
}

void Param::setAsStream(std::shared_ptr<QIODevice> source, ParamKind kind) {
    // isNull() relies on the stream's size, which a sequential device cannot tell. The check comes
    // before any field changes, so a refused source leaves the parameter as it was.
    if (source && source->isSequential())
        throw DataSetError(
            QStringLiteral(
                "O parâmetro \"%1\" só lê um valor em partes de um arquivo que permita voltar ao início.")
                .arg(m_name));
    // Only bytes and large text can be streamed; a kind other than Bytes becomes LargeText.
    m_kind = kind == ParamKind::Bytes ? ParamKind::Bytes : ParamKind::LargeText;
    m_value = QVariant();
    m_stream = std::move(source);
}

void Param::setAsFloat(double value) {
    m_stream.reset();
    m_kind = ParamKind::Number;
    m_value = value;
}

void Param::setAsInteger(qint64 value) {
    m_stream.reset();
    m_kind = ParamKind::Number;
    m_value = ExactDecimal::normalized(qlonglong(value));
}

void Param::setAsString(const QString& value) {
    m_stream.reset();
    m_kind = ParamKind::Text;
    m_value = value.isEmpty() ? QVariant() : QVariant(value);
}

void Param::setAsDateTime(const QDateTime& value) {
    m_stream.reset();
    m_kind = ParamKind::DateTime;
    m_value = value.isValid() ? QVariant(value) : QVariant();
}

void Param::setAsDate(const QDate& value) {
    // A date is stored as midnight of that day; an invalid one becomes a null that still has the
    // DateTime kind.
    setAsDateTime(value.isValid() ? QDateTime(value, QTime(0, 0)) : QDateTime());
}

void Param::setAsMemo(const QString& value) {
    m_stream.reset();
    m_kind = ParamKind::LargeText;
    m_value = value.isEmpty() ? QVariant() : QVariant(value);
}

void Param::setAsBytes(const QByteArray& value) {
    m_stream.reset();
    m_kind = ParamKind::Bytes;
    m_value = value.isEmpty() ? QVariant() : QVariant(value);
}

ParamKind paramKindOf(const QVariant& value) {
    // Tested before the switch, which has no case for an exact decimal.
    if (ExactDecimal::holds(value))
        return ParamKind::Number;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return ParamKind::Number;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return ParamKind::DateTime;
    case QMetaType::QByteArray:
        return ParamKind::Bytes;
    default:
        return ParamKind::Text;
    }
}

void Param::setValue(const QVariant& value) {
    m_stream.reset();
    // A null says nothing about its type, so the parameter keeps the kind it had. The overload
    // below differs: it takes the given kind even for a null.
    if (value.isNull()) {
        m_value = QVariant();
        return;
    }
    const ParamKind kind = paramKindOf(value);
    // A text given to a large-text parameter stays large text.
    setValue(value, kind == ParamKind::Text && m_kind == ParamKind::LargeText ? ParamKind::LargeText : kind);
}

void Param::setValue(const QVariant& value, ParamKind kind) {
    m_stream.reset();
    m_kind = kind;
    if (value.isNull()) {
        m_value = QVariant();
        return;
    }
    switch (kind) {
    case ParamKind::Number:
        // Every digit is kept: the driver binds the number exactly or refuses it.
        if (value.typeId() == QMetaType::QString) {
            // Text is read by the regional settings' rules, and text that is not a number leaves
            // the parameter null instead of raising an error.
            const auto number = RegionalSettings::current().parseExactNumber(value.toString());
            m_value = number ? *number : QVariant();
        } else if (ExactDecimal::holds(value) || ExactDecimal::isInteger(value)) {
            m_value = ExactDecimal::normalized(value);
        } else {
            m_value = value.toDouble();
        }
        break;
    case ParamKind::DateTime:
        m_value = value.typeId() == QMetaType::QDate ? QVariant(QDateTime(value.toDate(), QTime(0, 0)))
                                                     : QVariant(value.toDateTime());
        break;
    case ParamKind::Text:
    case ParamKind::LargeText:
        m_value = value.toString().isEmpty() ? QVariant() : QVariant(value.toString());
        break;
    case ParamKind::Bytes:
        m_value = value.toByteArray().isEmpty() ? QVariant() : QVariant(value.toByteArray());
        break;
    case ParamKind::Unknown:
        m_value = value;
        break;
    }
}

// Numbers and date-times are written in the regional format. A streamed parameter gives an empty
// text, since its content is not in m_value.
QString Param::asString() const {
    if (m_value.isNull())
        return {};
    if (m_kind == ParamKind::Number)
        return RegionalSettings::current().formatExactNumber(m_value);
    if (m_kind == ParamKind::DateTime)
        return RegionalSettings::current().formatDateTime(m_value.toDateTime());
    return m_value.toString();
}

double Param::asFloat() const {
    return m_value.isNull() ? 0.0 : m_value.toDouble();
}

ParamList::ParamList(const ParamList& other) {
    *this = other;
}

// Each Param is copied into a new object, so changing a value in one list does not affect the
// other, though a stream is shared by both. The positions in the index stay right because the
// order is kept.
ParamList& ParamList::operator=(const ParamList& other) {
    if (this == &other)
        return *this;
    m_params.clear();
    m_index = other.m_index;
    m_params.reserve(other.m_params.size());
    for (const auto& p : other.m_params)
        m_params.push_back(std::make_unique<Param>(*p));
    return *this;
}

// A name already in the list, in whatever case, answers the existing parameter with its value
// untouched. Each one is allocated by itself, so a reference stays good while the list grows, but
// not after clear(), reshape() or an assignment to the list.
Param& ParamList::add(const QString& name) {
    if (Param* existing = find(name))
        return *existing;
    // The size before the push is the position the new parameter will take: 0 for the first.
    m_index.insert(name.toUpper(), int(m_params.size()));
    m_params.push_back(std::make_unique<Param>(name));
    return *m_params.back();
}

Param& ParamList::add(const QString& name, const QVariant& value, ParamKind kind) {
    Param& p = add(name);
    p.setValue(value, kind);
    return p;
}

const Param* ParamList::find(const QString& name) const {
    // The index is by the upper-case name. A name written in upper case already (as statements write them)
    // is found as it is, without making its upper-case copy: finding a parameter is done for every value
    // bound, and that copy cost more than the binding.
    auto it = m_index.constFind(name);
    if (it == m_index.constEnd()) {
        const QString upper = name.toUpper();
        if (upper != name)
            it = m_index.constFind(upper);
    }
    return it == m_index.constEnd() ? nullptr : m_params[size_t(*it)].get();
}

Param* ParamList::find(const QString& name) {
    return const_cast<Param*>(std::as_const(*this).find(name));
}

Param& ParamList::byName(const QString& name) {
    if (Param* p = find(name))
        return *p;
    throw DataSetError(QStringLiteral("Parâmetro \"%1\" não encontrado.").arg(name));
}

void ParamList::clear() {
    m_params.clear();
    m_index.clear();
}

// With A and B in the list, the names B, C and b leave B with its old value and a new C; A is
// dropped, and b is skipped as a repeat of B.
void ParamList::reshape(const QStringList& names) {
    ParamList old = std::move(*this);
    clear();
    for (const QString& name : names) {
        if (find(name))
            continue;
        Param& p = add(name);
        if (const Param* before = old.find(name)) {
            // The fields are copied directly because the setters would drop the stream, and
            // setValue() could change the kind.
            p.m_kind = before->m_kind;
            p.m_value = before->m_value;
            p.m_stream = before->m_stream;
        }
    }
}

QStringList ParamList::namesInSql(const QString& sql) {
    QStringList names;
    for (const SqlToken& token : SqlTokenizer::tokenize(sql)) {
        if (token.kind != SqlToken::Kind::BindParameter)
            continue;
        // The first character is the marker, so ":Id" gives "Id". If ":ID" follows later, it is
        // taken as the same name and the first spelling stays.
        const QString name = token.text.mid(1).toString();
        bool seen = false;
        for (const QString& n : std::as_const(names))
            if (n.compare(name, Qt::CaseInsensitive) == 0) {
                seen = true;
                break;
            }
        if (!seen)
            names << name;
    }
    return names;
}

} // namespace platform::db
