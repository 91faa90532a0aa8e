#include "SharedRoutines.h"

#include "GeneralError.h"
#include "KeptQueries.h"
#include "WorkstationSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/JulianDay.h"
#include "platform/db/Query.h"
#include "platform/db/RegionalSettings.h"
#include "platform/db/ResultSet.h"
#include "platform/db/Session.h"

namespace shared {

namespace {

using platform::db::DataSetState;
using platform::db::Field;
using platform::db::Query;

const QString kDataBase = WorkstationSettings::databaseName();

// The run time's Trim: every character up to the blank counts as blank, control characters included.
QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= u' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

// A variant as text, the way the platform shows values: numbers and dates in the regional format,
// null as an empty text.
QString variantText(const QVariant& value) {
    return platform::db::RegionalSettings::current().formatVariant(value);
}

// The platform's variant-to-Boolean rules: Booleans as they are, numbers and dates true when not zero,
// texts "True"/"False" in any case or a number; null has no Boolean value.
bool variantToBoolean(const QVariant& value) {
    if (value.isNull())
        throw GeneralError(QStringLiteral("Não é possível converter um valor nulo em lógico."));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (platform::db::paramKindOf(value) == platform::db::ParamKind::Number)
        return value.toDouble() != 0.0;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        // A date-time is a day count, true when not zero like any number.
        return platform::db::toJulianDay(value.toDateTime()) != 0.0;
    case QMetaType::QDate:
        return platform::db::toJulianDay(QDateTime(value.toDate(), QTime(0, 0))) != 0.0;
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto number = platform::db::RegionalSettings::current().parseNumber(text))
        return *number != 0.0;
    throw GeneralError(QStringLiteral("Não é possível converter \"%1\" em lógico.").arg(value.toString()));
}

} // namespace

QDateTime GetDataServidor() {
    Query query(kDataBase);
    query.sql().add(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    query.open();
    return query.fieldByName(QStringLiteral("Data")).asDateTime();
}

double GetSequencial(const QString& Nome) {
    const QString name = trimBlanks(Nome);
    const QString message = QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!");
    // Whatever goes wrong here (a missing sequence, missing rights, a broken connection) the screen can
    // only say that it got no key; the engine's text is kept as the technical detail.
    try {
        // A load draws a key per line: the query is kept for the next call.
        KeptQueries::Lease query = KeptQueries::of(kDataBase).lend(
            {QStringLiteral("SELECT ") + name + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL")});
        query->open();
        const Field& field = query->fieldByName(QStringLiteral("SEQUENCIAL"));
        if (query->isEmpty() || field.isNull())
            throw GeneralError(message, QStringLiteral("A sequência não devolveu valor."));
        return field.asFloat();
    } catch (const GeneralError&) {
        throw;
    } catch (const platform::db::DatabaseError& error) {
        // A file the engine cannot use is no missing sequence: the user must learn which file it is.
        if (error.isFileError())
            throw GeneralError(QStringLiteral("Não foi possível obter o próximo valor da sequência %1: %2")
                                   .arg(name, error.message()),
                               error.message());
        throw GeneralError(message, error.message());
    } catch (const std::exception& error) {
        throw GeneralError(message, QString::fromStdString(error.what()));
    } catch (...) {
        throw GeneralError(message);
    }
}

QString GetUsuario() {
    Query query(kDataBase);
    query.sql().add(QStringLiteral("select user \"USER\" from dual"));
    query.open();
    return query.fieldByName(QStringLiteral("USER")).asString();
}

QVariant GetEmpresaAtual() {
    Query query(kDataBase);
    query.sql().add(QStringLiteral("select VELDA.PKG_VELDA.Get_Empresa EMPRESA from dual"));
    query.open();
    // A connection without a company reads as 0, which no company has.
    return QVariant(int(query.fieldByName(QStringLiteral("EMPRESA")).asInteger()));
}

QString GetNomeEmpresa(double Codigo) {
    if (Codigo <= 0)
        return QStringLiteral("<Todas>");
    Query query(kDataBase);
    query.sql().add(
        QStringLiteral("select RAZAO_SOCIAL NOME from VELDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    query.paramByName(QStringLiteral("empresa")).setAsFloat(Codigo);
    query.open();
    QString name = query.fieldByName(QStringLiteral("NOME")).asString();
    // Only a to z: the reports have always shown accented letters as they were typed.
    for (QChar& c : name)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return name;
}

QVariant GetCampo(const QString& Tabela, const QString& Campo, const QString& Chave, const QString& Condicao,
                  const QVariant& Valor) {
    QStringList lines{QStringLiteral("SELECT ") + Campo + QStringLiteral(" FROM ") + Tabela +
                      QStringLiteral(" WHERE ") + Chave + QStringLiteral(" = :1")};
    if (!Condicao.isEmpty())
        lines << QStringLiteral("AND (") + Condicao + QStringLiteral(")");
    // A load looks up each line's registers: the query is kept for the next call with the same text.
    KeptQueries::Lease query = KeptQueries::of(kDataBase).lend(lines);
    // Bound as text so the database converts it to the key column's type; a null key binds null and
    // matches no row.
    query->paramByName(QStringLiteral("1")).setAsString(variantText(Valor));
    query->open();
    if (query->isEmpty())
        return {};
    return query->field(0).value();
}

bool RegistroAlterado(const Query* DataSet) {
    if (!DataSet || !DataSet->isActive() || DataSet->currentRow() < 0)
        return false;
    const DataSetState state = DataSet->state();
    for (int i = 0; i < DataSet->fieldCount(); ++i) {
        const Field& field = DataSet->field(i);
        if (field.isLarge()) {
            // Comparing long texts and images value by value would be costly; their modified mark says it.
            if (field.isModified())
                return true;
            continue;
        }
        switch (state) {
        case DataSetState::Edit:
            if (Field::toText(field.value(), field.kind()) != Field::toText(field.oldValue(), field.kind()))
                return true;
            break;
        case DataSetState::Insert:
            if (!field.isNull())
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

QVariant IIF(const QVariant& Condicao, const QVariant& SeVerdadeiro, const QVariant& SeFalso) {
    return variantToBoolean(Condicao) ? SeVerdadeiro : SeFalso;
}

QString Substitui(const QString& Texto, const QString& Velho, const QString& Novo) {
    if (Velho.isEmpty())
        return Texto;
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = Texto.indexOf(Velho, from, Qt::CaseSensitive);
        if (at < 0) {
            result += QStringView(Texto).mid(from);
            return result;
        }
        result += QStringView(Texto).mid(from, at - from);
        result += Novo;
        from = at + Velho.size();
    }
}

QString LeParametrosBDE() {
    return LeParametrosBDE(platform::db::Session::defaultSession().database(kDataBase));
}

QString LeParametrosBDE(platform::db::Database& database) {
    platform::db::Connection& connection = database.connection();
    const platform::db::ResultSet rows = connection.select(
        QStringLiteral("select * from velda.velda_session where name like '*BDE*%' order by n_value"));
    const auto column = [&rows](const QString& wanted) {
        for (qsizetype i = 0; i < rows.columns.size(); ++i)
            if (rows.columns.at(i).name.compare(wanted, Qt::CaseInsensitive) == 0)
                return i;
        throw platform::db::DataSetError(
            QStringLiteral("Campo \"%1\" não encontrado em \"velda.velda_session\".").arg(wanted));
    };
    const qsizetype name = column(QStringLiteral("name"));
    const qsizetype value = column(QStringLiteral("c_value"));
    QString lines;
    for (const QVector<QVariant>& row : rows.rows)
        lines += Substitui(Field::toText(row.at(name), rows.columns.at(name).kind), QStringLiteral("*BDE*"),
                           QString()) +
                 QLatin1Char('=') + Field::toText(row.at(value), rows.columns.at(value).kind) +
                 QLatin1Char('\n');
    // The rows are read once: the host writes them afresh before every hand-over. The host's connection
    // decides when this is committed.
    connection.execute(QStringLiteral("delete velda.velda_session where name like '*BDE*%'"));
    return lines;
}

} // namespace shared
