#include "UpdateSql.h"

#include "Database.h"
#include "DbError.h"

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

} // namespace

UpdateSql::UpdateSql() {
    for (int k = 0; k < 3; ++k)
        m_sql[k].setOnChange([this, k] { m_prepared[k].valid = false; });
}

UpdateSql::Prepared& UpdateSql::prepare(Query& dataSet, UpdateKind kind) {
    Prepared& p = m_prepared[int(kind)];
    if (p.valid && p.dataSet == &dataSet && p.fields == dataSet.fieldList())
        return p;
    p = Prepared{};
    p.dataSet = &dataSet;
    p.fields = dataSet.fieldList();
    p.text = m_sql[int(kind)].text();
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
    return p;
}

void UpdateSql::apply(Query& dataSet, UpdateKind kind, const QVector<QVariant>& values,
                      const QVector<QVariant>& oldValues) {
    Prepared& p = prepare(dataSet, kind);
    for (int i = 0; i < p.bindings.size(); ++i) {
        const Binding& b = p.bindings[i];
        Param& param = p.params.at(i);
        param.setValue(b.old ? oldValues.value(b.field) : values.value(b.field), param.kind());
    }
    dataSet.database().connection().execute(p.text, p.params);
}

} // namespace platform::db
