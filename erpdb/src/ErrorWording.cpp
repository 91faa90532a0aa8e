/*
 * Turns SQLite's English error texts into Portuguese sentences a user can act on. wordError()
 * looks for known phrases anywhere in the text, one after another, and the first that matches
 * decides the answer; the helpers take the table, column or index names out of what follows the
 * phrase. Nothing is thrown and no state is kept beyond a compiled pattern.
 */
#include "ErrorWording.h"

#include <QRegularExpression>
#include <QStringList>

namespace erpdb::detail {

namespace {

// The rest of the line after `marker`, or a null text when the marker is absent.
QString afterMarker(const QString& raw, const QString& marker) {
    // Callers test the result with isNull(), so null has to keep meaning that the marker was not
    // found. Cutting at the first line break keeps text that a caller or driver added below out of
    // the names.
    const qsizetype at = raw.indexOf(marker);
    if (at < 0)
        return {};
    QString rest = raw.mid(at + marker.size());
    const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    if (end >= 0)
        rest.truncate(end);
    return rest.trimmed();
}

// "T.COL" items as SQLite names them ("VELDA_FRO.PARAMETRO_PLACA_EPTA.PLACA"): the column is the part after
// the last dot, the table everything before it.
void splitQualified(const QString& item, QString& table, QString& column) {
    // The schema has a dot of its own, hence the last one: VELDA_FRO.PARAMETRO_PLACA_EPTA.PLACA
    // gives the column PLACA. Without a dot the table comes back empty and the callers leave it
    // out.
    const qsizetype dot = item.lastIndexOf(QLatin1Char('.'));
    table = dot >= 0 ? item.left(dot) : QString();
    column = dot >= 0 ? item.mid(dot + 1) : item;
}

// Joins as Portuguese does: A, B and C become "A, B e C". An empty list gives an empty text.
QString joinedColumns(const QStringList& columns) {
    if (columns.size() <= 1)
        return columns.value(0);
    return columns.mid(0, columns.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") +
           columns.last();
}

// SQLite lists each column of the broken rule with its table. S.T.PLACA, S.T.CODIGO becomes "PLACA
// e CODIGO (S.T)"; the table is mentioned once because a unique rule covers a single table.
QString wordUnique(const QString& detail) {
    QStringList columns;
    QString table;
    for (const QString& rawItem : detail.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const QString item = rawItem.trimmed();
        // For an index on expressions SQLite gives the index name instead of columns, as in index
        // 'UX_A'. Skipping the 7 characters of the prefix and the closing quote leaves UX_A, and
        // no table is known.
        if (item.startsWith(QStringLiteral("index '"))) {
            columns << item.mid(7).chopped(item.endsWith(QLatin1Char('\'')) ? 1 : 0);
            continue;
        }
        QString column;
        splitQualified(item, table, column);
        columns << column;
    }
    QString text = QStringLiteral("Registro duplicado: já existe um registro com o mesmo valor em %1")
                       .arg(joinedColumns(columns));
    if (!table.isEmpty())
        text += QStringLiteral(" (%1)").arg(table);
    return text + QStringLiteral(". Informe outro valor.");
}

} // namespace

QString wordError(const QString& raw) {
    QString detail = afterMarker(raw, QStringLiteral("UNIQUE constraint failed:"));
    if (!detail.isNull())
        return wordUnique(detail);

    // SQLite does not say which key failed or in which direction, so the sentence covers both a
    // missing parent and existing dependents.
    if (raw.contains(QStringLiteral("FOREIGN KEY constraint failed")))
        return QStringLiteral(
            "Operação não permitida: o registro faz referência a um cadastro que não existe, "
            "ou possui registros dependentes e não pode ser excluído.");

    detail = afterMarker(raw, QStringLiteral("CHECK constraint failed:"));
    if (!detail.isNull()) {
        // Width checks carry limit and column in their name: CK_TAM_10_PLACA reads as at most 10
        // characters in PLACA. The two captures are therefore used in reverse order.
        static const QRegularExpression widthRule(QStringLiteral("^CK_TAM_(\\d+)_([A-Z0-9_]+)"));
        const QRegularExpressionMatch match = widthRule.match(detail);
        if (match.hasMatch())
            return QStringLiteral("Valor muito grande para a coluna %1 (máximo de %2 caracteres).")
                .arg(match.captured(2), match.captured(1));
        // Other checks have no wording, so the full text goes back rather than on to the later
        // phrases.
        return raw;
    }

    detail = afterMarker(raw, QStringLiteral("NOT NULL constraint failed:"));
    if (!detail.isNull()) {
        QString table;
        QString column;
        splitQualified(detail, table, column);
        QString text = QStringLiteral("O campo %1 é obrigatório e não foi informado").arg(column);
        if (!table.isEmpty())
            text += QStringLiteral(" (%1)").arg(table);
        return text + QLatin1Char('.');
    }

    if (raw.contains(QStringLiteral("database or disk is full")))
        return QStringLiteral(
            "Não há espaço para gravar no banco de dados: o disco está cheio, ou o banco de dados chegou ao "
            "tamanho máximo. Libere espaço e tente novamente.");

    if (raw.contains(QStringLiteral("attempt to write a readonly database")))
        return QStringLiteral(
            "O banco de dados está somente para leitura: o arquivo, a pasta ou o disco em que ele está não "
            "permite gravar. Verifique as permissões do arquivo e da pasta e se o disco está montado para "
            "gravação.");

    if (raw.contains(QStringLiteral("string or blob too big")))
        return QStringLiteral("O valor é grande demais para o banco de dados guardar.");

    // What follows the marker is the routine's name, which goes into the sentence.
    detail = afterMarker(raw, QStringLiteral("no such function:"));
    if (!detail.isNull())
        return QStringLiteral(
                   "A rotina %1 não existe neste banco de dados. As rotinas do banco de dados ERP vêm da "
                   "extensão erpdb: numa fonte de dados ODBC do SQLite, ela é carregada por LoadExt na "
                   "cadeia "
                   "de conexão.")
            .arg(detail);

    if (raw.contains(QStringLiteral("database is locked")) ||
        raw.contains(QStringLiteral("database table is locked")) ||
        raw.contains(QStringLiteral("database is busy")))
        return QStringLiteral(
            "O banco de dados está ocupado por outra operação. Aguarde alguns instantes e tente "
            "novamente.");

    return raw;
}

} // namespace erpdb::detail
