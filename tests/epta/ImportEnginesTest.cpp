// The import from end to end, as the screens and epta-host work it through an ImportSession, on the three
// engines the product runs on: the embedded database, the same file through the SQLite ODBC driver (with the
// ERP's routines loaded by the driver), and the ERP's database on the MariaDB server in its Oracle mode. The
// demo data's three sample files load with the same messages, the same states and the same warnings on each;
// the clean one processes into the same requisitions and undoes to 'C'. What is stored is read back through a
// second connection of the same engine, so only what the product committed is seen.
#include "ScriptedImport.h"
#include "platform/db/Param.h"
#include "support/ErpEngineFixture.h"

#include <gtest/gtest.h>

using epta::ImportSession;
using eptatest::Import;

namespace {

// The expected outcome of loading one sample file into a new import.
struct SampleLoad {
    const char* file;
    ImportSession::LoadOutcome outcome;
    const char* state;
    // MENSAGEM_ERRO of each stored line, in the order of the file (empty: the line passed).
    QStringList messages;
    // The warnings of each stored line, in the order of the file (empty: none).
    QStringList warnings;
    // The log's entries in red: each line's message, then what stopped the load.
    QStringList loggedErrors;
    // The summary's first line.
    QString summary;
    // What stopped the load (empty: nothing did).
    QString stop = {};
};

const QString kImported = QStringLiteral(
    "+Arquivo Importado Com Sucesso! Utilize o Botão processar para gerar os dados no sistema!");

class ImportEnginesTest : public testsupport::ErpEngineFixture {
protected:
    erpdb::DataSet dataSet() const override { return erpdb::DataSet::Demo; }
    void SetUp() override {
        ErpEngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // On a connection of its own the company is the ERP package's, as epta-host sets it.
        setCompany(1);
    }

    QString sample(const char* name) const {
        return dir.path(QStringLiteral("epta/%1").arg(QLatin1String(name)));
    }

    // The rows of a query on the second connection, each row its values joined by '|'.
    QStringList rows(const QString& sql, double key) {
        platform::db::ParamList params;
        params.add(QStringLiteral("ID"), key, platform::db::ParamKind::Number);
        return committedRows(sql, params);
    }
    QString state(double key) {
        return rows(QStringLiteral("SELECT SITUACAO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA "
                                   "WHERE ID_IMPORTACAO_DADOS_EPTA = :ID"),
                    key)
            .value(0);
    }
    // Each line's message, in the order the lines were stored (an empty message reads as none).
    QStringList messages(double key) {
        QStringList all;
        for (const QString& message :
             rows(QStringLiteral(
                      "SELECT MENSAGEM_ERRO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM "
                      "WHERE ID_IMPORTACAO_DADOS_EPTA = :ID ORDER BY ID_IMPORTACAO_DADOS_EPTA_ITEM"),
                  key))
            all << (message == QLatin1String("NULL") ? QString() : message);
        return all;
    }
    // The keys of the import's lines, in the order they were stored.
    QStringList itemKeys(double key) {
        return rows(
            QStringLiteral("SELECT ID_IMPORTACAO_DADOS_EPTA_ITEM FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM "
                           "WHERE ID_IMPORTACAO_DADOS_EPTA = :ID ORDER BY ID_IMPORTACAO_DADOS_EPTA_ITEM"),
            key);
    }
    // The requisitions the import's lines carry: each line's plate, product and what its requisition holds.
    QStringList requisitions(double key) {
        return rows(
            QStringLiteral(
                "SELECT I.IDENTIFICACAO_VEICULO, I.IDENTIFICADOR_PRODUTO, R.NUMERO_REQUISICAO, "
                "R.ANO_REQUISICAO, R.CODIGO_EMPRESA, R.CODIGO_TIPO_MOVIMENTACAO, R.ORIGEM, R.OBSERVACAO, "
                "R.DATA_REQUISICAO, Q.SEQUENCIA, Q.CODIGO_MATERIAL, Q.QUANTIDADE, Q.VALOR_UNITARIO, "
                "Q.VALOR_TOTAL, Q.CODIGO_CONTA_CONTABIL, Q.CODIGO_OBJETO_CUSTO, Q.CODIGO_EQUIPAMENTO "
                "FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM I "
                "JOIN VELDA_MAT.REQUISICAO R ON R.ANO_REQUISICAO = I.ANO_REQUISICAO "
                "AND R.NUMERO_REQUISICAO = I.NUMERO_REQUISICAO "
                "AND R.ID_IMPORTACAO_DADOS_EPTA_ITEM = I.ID_IMPORTACAO_DADOS_EPTA_ITEM "
                "JOIN VELDA_MAT.REQUISICAO_ITEM Q ON Q.ANO_REQUISICAO = R.ANO_REQUISICAO "
                "AND Q.NUMERO_REQUISICAO = R.NUMERO_REQUISICAO "
                "WHERE I.ID_IMPORTACAO_DADOS_EPTA = :ID ORDER BY I.ID_IMPORTACAO_DADOS_EPTA_ITEM"),
            key);
    }
    // Counts of what the database holds of requisitions: headers, items, lines that name one.
    QString requisitionCounts(double key) {
        return rows(QStringLiteral(
                        "SELECT (SELECT COUNT(*) FROM VELDA_MAT.REQUISICAO), (SELECT COUNT(*) FROM "
                        "VELDA_MAT.REQUISICAO_ITEM), (SELECT COUNT(*) FROM "
                        "VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM "
                        "WHERE ID_IMPORTACAO_DADOS_EPTA = :ID AND NUMERO_REQUISICAO IS NOT NULL) FROM DUAL"),
                    key)
            .value(0);
    }
};

TEST_P(ImportEnginesTest, TheDemoSamplesLoadWithTheSameMessagesWarningsAndStates) {
    // Loaded one after the other into the same database, so the later files' supplies that repeat the first
    // file's are warned about on every engine alike.
    const QString repeated =
        QStringLiteral("- Aviso: abastecimento já importado na importação 1 (situação Importado).");
    const QString otherCompany =
        QStringLiteral("- ATENÇÃO! Abastecimento importado não pertence a Empresa Selecionada!");
    const QString unknownAttendant =
        QStringLiteral("- Atenção! Frentista informado no arquivo (%1) não cadastrado como Funcionário.");
    const QString notParametrized = QStringLiteral(
        "- A Placa <%1> e Material <%2>  não estão Parametrizados na Aba Parâmetros da Tela Principal.");
    // A line's messages are kept one after the other, each ended by a carriage return but the last.
    const QChar cr = QLatin1Char('\r');
    const QStringList errorsMessages = {
        QString(),
        otherCompany,
        notParametrized.arg(QStringLiteral("ZZZ9999"), QStringLiteral("001")),
        QStringLiteral("- A Placa <DEF5678> não está Parametrizada o Objeto de Custo na Aba Parâmetros da "
                       "Tela Principal."),
        QStringLiteral(
            "- A Placa <LOC2B34> não está Parametrizada a coluna Veículo na Aba Parâmetros da Tela "
            "Principal - na Banda '\"'De Veículo'\"'"),
        notParametrized.arg(QStringLiteral("ABC1234"), QStringLiteral("099")) + cr +
            QStringLiteral("- O Material < 099 > não possui um Material De correspondente configurado da Aba "
                           "Parâmetros da Tela Principal."),
        notParametrized.arg(QStringLiteral("ABC1234"), QStringLiteral("007")) + cr +
            QStringLiteral("- O Material < 007 > não possui um Material Para correspondente configurado da "
                           "Aba Parâmetros da Tela Principal."),
        unknownAttendant.arg(104),
        unknownAttendant.arg(999),
        otherCompany + cr + notParametrized.arg(QStringLiteral("ZZZ9999"), QStringLiteral("005")) + cr +
            unknownAttendant.arg(999),
    };
    // The limits file stops at its blank line in the middle, where the date is read; the line cut short
    // before it has no attendant.
    const QString blankDate =
        QStringLiteral("\" \" não é uma data e hora válida (campo DATA_ABASTECIMENTO).");
    const SampleLoad loads[] = {
        {"abast_demo.txt",
         ImportSession::LoadOutcome::Imported,
         "I",
         QStringList(14, QString()),
         QStringList(14, QString()),
         {},
         QStringLiteral("Resumo da importação: 14 linhas, 0 com mensagens, 0 com avisos.")},
        {"abast_erros.txt",
         ImportSession::LoadOutcome::Pending,
         "P",
         errorsMessages,
         {repeated, QString(), repeated, repeated, repeated, repeated, repeated, repeated, repeated,
          QString()},
         errorsMessages.mid(1),
         QStringLiteral("Resumo da importação: 10 linhas, 9 com mensagens, 8 com avisos.")},
        {"abast_limites.txt",
         ImportSession::LoadOutcome::Pending,
         "P",
         {QString(), QString(), QString(), unknownAttendant.arg(QString())},
         {repeated, repeated, repeated, QString()},
         {unknownAttendant.arg(QString()), blankDate},
         QStringLiteral("Resumo da importação: 4 linhas, 1 com mensagens, 3 com avisos."),
         blankDate},
    };
    for (const SampleLoad& load : loads) {
        SCOPED_TRACE(load.file);
        Import import;
        import.session->prepareLoad();
        EXPECT_EQ(import.session->load(sample(load.file)), load.outcome);
        const double key = import.header.key();
        EXPECT_EQ(state(key), QString::fromLatin1(load.state));
        EXPECT_EQ(import.header.stateCode(), QString::fromLatin1(load.state));
        EXPECT_EQ(messages(key), load.messages);
        // The warnings the load found, by line of the file.
        QStringList warned;
        for (const QString& item : itemKeys(key))
            warned << import.session->warnings().value(item.toLongLong()).join(QLatin1Char('\n'));
        EXPECT_EQ(warned, load.warnings);
        // What the log tells in red: each line's message, and what stopped the load.
        QStringList errors;
        for (const QString& entry : import.dialogue.entries)
            if (entry.startsWith(QLatin1Char('!')) && entry.size() > 1)
                errors << entry.mid(1);
        EXPECT_EQ(errors, load.loggedErrors) << import.dialogue.entries.join(QLatin1Char('\n')).toStdString();
        const QStringList told = import.dialogue.beforeSummary();
        EXPECT_EQ(told.value(told.size() - 1), load.outcome == ImportSession::LoadOutcome::Imported
                                                   ? kImported
                                                   : QLatin1Char('!') + load.stop);
        EXPECT_TRUE(import.dialogue.entries.contains(QLatin1Char('+') + load.summary))
            << import.dialogue.entries.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_P(ImportEnginesTest, ACleanImportProcessesIntoRequisitionsAndUndoesToCancelled) {
    Import import;
    import.session->prepareLoad();
    ASSERT_EQ(import.session->load(sample("abast_demo.txt")), ImportSession::LoadOutcome::Imported);
    const double key = import.header.key();
    EXPECT_EQ(requisitionCounts(key), QStringLiteral("0|0|0"));

    import.dialogue.answers = {true};
    EXPECT_EQ(import.session->processOrUndo(), ImportSession::ProcessOutcome::Done)
        << import.dialogue.entries.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(import.dialogue.questions,
              QStringList{QStringLiteral("Deseja Processar os Registros Importados?")});
    EXPECT_EQ(import.dialogue.entries,
              (QStringList{QStringLiteral("+Iniciando Processo dos Registros Importados"),
                           QStringLiteral("+Registros Processados com Sucesso!")}));
    EXPECT_EQ(state(key), QStringLiteral("R"));
    EXPECT_EQ(requisitionCounts(key), QStringLiteral("14|14|14"));
    // One requisition per line, numbered from the sequence in the order of the lines, dated when the fuel
    // was supplied, with the line's quantity and values, charged as the demo's plate settings say: plate,
    // product | number, year, company, movement type, origin, note, date | item, material, quantity, unit
    // price, total, account, cost object, vehicle.
    const QStringList expected = {
        "ABC1234|001|1|2024|1|10|EPTA|Abastecimento EPTA - placa ABC1234, cupom 100000|2024-03-01 "
        "17:00:00|1|1001|297.39|5.899|1754.3|4|100|501",
        "RTA3B45|002|2|2024|1|10|EPTA|Abastecimento EPTA - placa RTA3B45, cupom 100001|2024-03-02 "
        "11:00:00|1|1002|302.33|5.699|1722.98|4|100|503",
        "ABC1234|001|3|2024|1|10|EPTA|Abastecimento EPTA - placa ABC1234, cupom 100002|2024-03-03 "
        "10:00:00|1|1001|302.69|5.899|1785.57|4|100|501",
        "DEF5678|003|4|2024|1|10|EPTA|Abastecimento EPTA - placa DEF5678, cupom 100003|2024-03-04 "
        "06:00:00|1|1003|60.33|6.19|373.44|4|101|504",
        "BRA2E19|001|5|2024|1|10|EPTA|Abastecimento EPTA - placa BRA2E19, cupom 100004|2024-03-05 "
        "15:00:00|1|1001|290.77|5.899|1715.25|4|100|502",
        "ABC1234|005|6|2024|1|10|EPTA|Abastecimento EPTA - placa ABC1234, cupom 100005|2024-03-06 "
        "21:00:00|1|1005|38.18|3.49|133.25|6|100|501",
        "ABC1234|005|7|2024|1|10|EPTA|Abastecimento EPTA - placa ABC1234, cupom 100006|2024-03-07 "
        "23:00:00|1|1005|41.37|3.49|144.38|6|100|501",
        "RTA3B45|002|8|2024|1|10|EPTA|Abastecimento EPTA - placa RTA3B45, cupom 100007|2024-03-08 "
        "14:00:00|1|1002|278.53|5.699|1587.34|4|100|503",
        "ABC1234|001|9|2024|1|10|EPTA|Abastecimento EPTA - placa ABC1234, cupom 100008|2024-03-09 "
        "10:00:00|1|1001|327.94|5.899|1934.52|4|100|501",
        "ABC1234|005|10|2024|1|10|EPTA|Abastecimento EPTA - placa ABC1234, cupom 100009|2024-03-10 "
        "03:00:00|1|1005|37.78|3.49|131.85|6|100|501",
        "ABC1234|005|11|2024|1|10|EPTA|Abastecimento EPTA - placa ABC1234, cupom 100010|2024-03-11 "
        "00:00:00|1|1005|43.23|3.49|150.87|6|100|501",
        "BRA2E19|001|12|2024|1|10|EPTA|Abastecimento EPTA - placa BRA2E19, cupom 100011|2024-03-11 "
        "23:00:00|1|1001|303.34|5.899|1789.4|4|100|502",
        "ABC1234|005|13|2024|1|10|EPTA|Abastecimento EPTA - placa ABC1234, cupom 100012|2024-03-12 "
        "16:00:00|1|1005|40.53|3.49|141.45|6|100|501",
        "ABC1234|001|14|2024|1|10|EPTA|Abastecimento EPTA - placa ABC1234, cupom 100013|2024-03-14 "
        "01:00:00|1|1001|302.78|5.899|1786.1|4|100|501",
    };
    EXPECT_EQ(requisitions(key), expected);

    // Undone, as the processed import now offers: its requisitions deleted, its lines free of them.
    import.dialogue.answers = {true};
    EXPECT_EQ(import.session->processOrUndo(), ImportSession::ProcessOutcome::Done)
        << import.dialogue.entries.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(import.dialogue.questions.last(), QStringLiteral("Deseja Cancelar os Registros Processados?"));
    EXPECT_EQ(import.dialogue.entries,
              (QStringList{QStringLiteral("+Iniciando Cancelamento dos registros processados"),
                           QStringLiteral("+Registros Cancelado com Sucesso!")}));
    EXPECT_EQ(state(key), QStringLiteral("C"));
    EXPECT_EQ(requisitionCounts(key), QStringLiteral("0|0|0"));
    EXPECT_EQ(messages(key), QStringList(14, QString()));
}

TEST_P(ImportEnginesTest, AnImportWithProblemsIsRefusedByTheProcedureInTheSameWords) {
    Import import;
    import.session->prepareLoad();
    ASSERT_EQ(import.session->load(sample("abast_erros.txt")), ImportSession::LoadOutcome::Pending);
    const double key = import.header.key();
    import.dialogue.answers = {true};
    EXPECT_EQ(import.session->processOrUndo(), ImportSession::ProcessOutcome::Failed);
    ASSERT_EQ(import.dialogue.entries.size(), 2)
        << import.dialogue.entries.join(QLatin1Char('\n')).toStdString();
    // The procedure's own refusal, raised on the server as on the embedded database, worded alike.
    EXPECT_EQ(
        import.dialogue.entries[1],
        QStringLiteral("!Falha no Processamento, Erro: A importação EPTA %1 possui linha com erro de "
                       "validação (linha 2). Corrija os parâmetros e valide os erros antes de processar.")
            .arg(key));
    EXPECT_EQ(state(key), QStringLiteral("P"));
    EXPECT_EQ(requisitionCounts(key), QStringLiteral("0|0|0"));
}

TEST_P(ImportEnginesTest, APendingImportIsCheckedAgainAndItsFileLoadedAgainInPlaceOfItsLines) {
    Import import;
    import.session->prepareLoad();
    ASSERT_EQ(import.session->load(sample("abast_erros.txt")), ImportSession::LoadOutcome::Pending);
    const double key = import.header.key();
    const QStringList loaded = messages(key);
    const QStringList firstKeys = itemKeys(key);
    ASSERT_EQ(loaded.size(), 10);

    // "&Validar Erros": every line checked again finds what the load found.
    EXPECT_FALSE(import.session->validateAll());
    EXPECT_TRUE(
        import.dialogue.entries.contains(QStringLiteral("!Possuem Registros que não foram validados!")))
        << import.dialogue.entries.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(messages(key), loaded);
    EXPECT_EQ(state(key), QStringLiteral("P"));

    // The same file again, declined: nothing changes; confirmed: its old lines go and new ones come in.
    import.session->prepareLoad();
    EXPECT_EQ(import.session->load(sample("abast_erros.txt")), ImportSession::LoadOutcome::Pending);
    EXPECT_EQ(import.dialogue.questions,
              QStringList{QStringLiteral(
                  "Atenção! Arquivo já importado! Desejá realmente sobrepor as informações?")});
    EXPECT_EQ(itemKeys(key), firstKeys);
    import.dialogue.answers = {true};
    import.session->prepareLoad();
    EXPECT_EQ(import.session->load(sample("abast_erros.txt")), ImportSession::LoadOutcome::Pending);
    const QStringList secondKeys = itemKeys(key);
    ASSERT_EQ(secondKeys.size(), 10);
    EXPECT_GT(secondKeys.first().toLongLong(), firstKeys.last().toLongLong());
    EXPECT_EQ(messages(key), loaded);
    EXPECT_EQ(state(key), QStringLiteral("P"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportEnginesTest, testsupport::allErpEngines(),
                         testsupport::erpEngineTestName);

} // namespace
