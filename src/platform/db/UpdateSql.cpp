#include "UpdateSql.h"

#include "Database.h"
#include "DbError.h"
#include "SqlTokenizer.h"

#include <algorithm>

namespace platform::db {

namespace {

ParamKind paramKindOf(FieldKind kind) {
    switch (kind) {
    case FieldKind::Number:
        return ParamKind::Number;
    case FieldKind::Text:
        return ParamKind::Text;
    case FieldKind::DateTime:
        return ParamKind::DateTime;
    case FieldKind::LargeText:
        return ParamKind::LargeText;
    case FieldKind::Bytes:
        return ParamKind::Bytes;
    }
    return ParamKind::Unknown;
}

// The values held by two variants of type T, compared where they are.
template <typename T> bool equalAs(const QVariant& a, const QVariant& b) {
    return *static_cast<const T*>(a.constData()) == *static_cast<const T*>(b.constData());
}

// Whether writing `now` over `before` stores what is already there: both null, or values of the same
// type that are equal to the last bit (a number differing in its last decimal differs; a date-time by its
// day, time and time zone).
bool sameStoredValue(const QVariant& now, const QVariant& before) {
    if (now.isNull() || before.isNull())
        return now.isNull() && before.isNull();
    if (now.typeId() != before.typeId())
        return false;
    switch (now.typeId()) {
    case QMetaType::Double:
        return equalAs<double>(now, before);
    case QMetaType::QString:
        return equalAs<QString>(now, before);
    case QMetaType::QByteArray:
        return equalAs<QByteArray>(now, before);
    case QMetaType::QDateTime: {
        const auto& a = *static_cast<const QDateTime*>(now.constData());
        const auto& b = *static_cast<const QDateTime*>(before.constData());
        return a.date() == b.date() && a.time() == b.time() && a.timeSpec() == b.timeSpec();
    }
    default:
        return now == before;
    }
}

// The name a column or parameter token stands for: a quoted name without its quotes.
QString nameOf(const SqlToken& token) {
    if (token.kind == SqlToken::Kind::QuotedIdentifier)
        return token.text.mid(1, token.text.size() - 2)
            .toString()
            .replace(QLatin1String("\"\""), QLatin1String("\""));
    if (token.kind == SqlToken::Kind::BindParameter)
        return token.text.mid(1).toString();
    return token.text.toString();
}

// One assignment of a SET clause: its text, and for `COLUMN = :PARAMETER` the two names.
struct SplitAssignment {
    QString text;
    bool empty = true; // blanks and comments only
    QString column;
    QString parameter;
};

SplitAssignment splitAssignment(const QList<SqlToken>& tokens) {
    SplitAssignment split;
    QList<SqlToken> significant;
    for (const SqlToken& t : tokens) {
        split.text += t.text;
        if (t.isSignificant())
            significant << t;
    }
    split.text = split.text.trimmed();
    split.empty = significant.isEmpty();
    if (significant.size() == 3 &&
        (significant[0].kind == SqlToken::Kind::Identifier ||
         significant[0].kind == SqlToken::Kind::QuotedIdentifier) &&
        significant[1].isOperator(QLatin1String("=")) &&
        significant[2].kind == SqlToken::Kind::BindParameter) {
        split.column = nameOf(significant[0]);
        split.parameter = nameOf(significant[2]);
    }
    return split;
}

// `UPDATE ... SET a = x, b = y [WHERE ...]` split around its assignments; no assignments for any other
// form (no SET, an empty assignment, more than one statement).
struct SplitModify {
    QString head; // up to SET
    QList<SplitAssignment> assignments;
    QString tail; // from the word that ends the assignments on
};

SplitModify splitModify(const QString& text) {
    const QList<SqlToken> tokens = SqlTokenizer::tokenize(text);
    const auto significantAfter = [&](qsizetype i) {
        return std::any_of(tokens.cbegin() + i + 1, tokens.cend(),
                           [](const SqlToken& t) { return t.isSignificant(); });
    };
    qsizetype i = 0;
    while (i < tokens.size() && !tokens[i].isSignificant())
        ++i;
    if (i >= tokens.size() || !tokens[i].isWord(QLatin1String("UPDATE")))
        return {};
    SplitModify split;
    QList<SqlToken> current;
    bool inSet = false;
    int depth = 0;
    for (++i; i < tokens.size(); ++i) {
        const SqlToken& t = tokens[i];
        if (t.isOperator(QLatin1String("(")))
            ++depth;
        else if (t.isOperator(QLatin1String(")")))
            --depth;
        if (depth == 0 && t.isOperator(QLatin1String(";")))
            return {}; // a terminator or a second statement: left as it is
        if (!inSet) {
            if (depth == 0 && t.isWord(QLatin1String("SET"))) {
                split.head = text.left(t.end());
                inSet = true;
            }
            continue;
        }
        if (depth == 0 && t.isOperator(QLatin1String(","))) {
            split.assignments << splitAssignment(current);
            current.clear();
            continue;
        }
        if (depth == 0 && (t.isWord(QLatin1String("WHERE")) || t.isWord(QLatin1String("RETURNING")) ||
                           t.isWord(QLatin1String("FROM")) || t.isWord(QLatin1String("ORDER")) ||
                           t.isWord(QLatin1String("LIMIT")))) {
            split.tail = text.mid(t.offset);
            for (qsizetype j = i; j < tokens.size(); ++j)
                if (tokens[j].isOperator(QLatin1String(";")) && significantAfter(j))
                    return {};
            break;
        }
        current << t;
    }
    if (!inSet)
        return {};
    split.assignments << splitAssignment(current);
    for (const SplitAssignment& assignment : std::as_const(split.assignments))
        if (assignment.empty)
            return {};
    return split;
}

} // namespace

UpdateSql::UpdateSql() {
    for (int k = 0; k < 3; ++k)
        m_sql[k].setOnChange([this, k] {
            m_prepared[k].valid = false;
            if (k == int(UpdateKind::Modify))
                m_partialModify.clear();
        });
}

UpdateSql::Prepared& UpdateSql::prepare(Query& dataSet, UpdateKind kind) {
    Prepared& p = m_prepared[int(kind)];
    if (p.valid && p.dataSet == &dataSet && p.fields == dataSet.fieldList())
        return p;
    resolve(p, dataSet, m_sql[int(kind)].text());
    if (kind != UpdateKind::Modify)
        return p;
    m_partialModify.clear();
    m_modifyParts = {};
    const SplitModify split = splitModify(p.text);
    if (split.assignments.isEmpty())
        return p;
    m_modifyParts.head = split.head;
    m_modifyParts.tail = split.tail;
    for (const SplitAssignment& found : split.assignments) {
        Assignment assignment{found.text, -1};
        // Only `COLUMN = :COLUMN` is left out when unchanged: any other assignment may write something
        // else than what the row holds.
        if (!found.column.isEmpty() && found.column.compare(found.parameter, Qt::CaseInsensitive) == 0)
            for (const Binding& b : std::as_const(p.bindings))
                if (!b.old && b.name.compare(found.parameter, Qt::CaseInsensitive) == 0)
                    assignment.field = b.field;
        m_modifyParts.assignments << assignment;
    }
    return p;
}

void UpdateSql::resolve(Prepared& p, Query& dataSet, const QString& text) {
    p = Prepared{};
    p.dataSet = &dataSet;
    p.fields = dataSet.fieldList();
    p.text = text;
    for (const QString& name : ParamList::namesInSql(p.text)) {
        Binding b;
        b.name = name;
        Field* field = dataSet.findField(name);
        if (!field && name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            field = dataSet.findField(name.mid(4));
            b.old = true;
        }
        if (!field)
            throw DataSetError(
                QStringLiteral("O parâmetro \"%1\" da gravação de \"%2\" não corresponde a nenhum campo.")
                    .arg(name, dataSet.name()));
        b.field = field->index();
        p.params.add(name).setKind(paramKindOf(field->kind()));
        p.bindings.append(b);
    }
    p.valid = true;
}

UpdateSql::Prepared& UpdateSql::prepareModify(Query& dataSet, const QVector<QVariant>& values,
                                              const QVector<QVariant>& oldValues) {
    Prepared& full = prepare(dataSet, UpdateKind::Modify);
    const QVector<Assignment>& assignments = m_modifyParts.assignments;
    if (assignments.isEmpty())
        return full;
    QByteArray kept(assignments.size(), '1');
    for (qsizetype i = 0; i < assignments.size(); ++i) {
        const int field = assignments[i].field;
        if (field >= 0 && field < values.size() && field < oldValues.size() &&
            sameStoredValue(values[field], oldValues[field]))
            kept[i] = '0';
    }
    if (!kept.contains('0'))
        return full;
    if (!kept.contains('1'))
        kept[0] = '1'; // the statement still runs on its row
    Prepared& partial = m_partialModify[kept];
    if (!partial.valid) {
        QStringList assigned;
        for (qsizetype i = 0; i < assignments.size(); ++i)
            if (kept[i] == '1')
                assigned << assignments[i].text;
        // One assignment a line, the comma on the next: a comment at the end of one ends with its line.
        resolve(partial, dataSet,
                m_modifyParts.head + QStringLiteral("\n  ") + assigned.join(QStringLiteral("\n  , ")) +
                    QLatin1Char('\n') + m_modifyParts.tail);
    }
    return partial;
}

void UpdateSql::apply(Query& dataSet, UpdateKind kind, const QVector<QVariant>& values,
                      const QVector<QVariant>& oldValues) {
    Prepared& p =
        kind == UpdateKind::Modify ? prepareModify(dataSet, values, oldValues) : prepare(dataSet, kind);
    for (int i = 0; i < p.bindings.size(); ++i) {
        const Binding& b = p.bindings[i];
        Param& param = p.params.at(i);
        param.setValue(b.old ? oldValues.value(b.field) : values.value(b.field), param.kind());
    }
    dataSet.database().connection().execute(p.text, p.params);
}

} // namespace platform::db
